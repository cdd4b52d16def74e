#pragma once
// The controller of the "Game Play" scene outside riding: the bike's colour, the camera
// cycle, pause and resume, and the three ad-timed ways out of a level.
#include <string>
#include <vector>

#include "platform/reflect.h"
#include "platform/routine.h"

namespace bc {

class GamePlayManager : public Component {
public:
    GameObject* playerBody = nullptr;
    GameObject* tyreFront = nullptr;
    GameObject* tyreRear = nullptr;
    GameObject* loading = nullptr;
    std::vector<GameObject*> camera;  // the four views
    int temp = 1;                     // camera-cycle position, 1 to 4

    void onChangeCamera();
    void onPause();
    void onResume();
    void onRestart();
    void onMainMenu();
    void onNextLevel();
    // Asks the front end for its settings screen, over the pause panel.
    void onSettings() { settingsAsked = true; }
    bool settingsAsked = false;
    Routine Pause_Ads();
    Routine Home_Next_Ads(std::string scene);

    void start() override;

    static void describe(Fields<GamePlayManager>& f);
};

}  // namespace bc
