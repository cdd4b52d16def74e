#pragma once
// The controller of the "Main Menu" scene: privacy notice, lock covers, bike colour, mute,
// store links and the ad-timed start of a level.
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/reflect.h"
#include "platform/routine.h"

namespace bc {

class MenuManager : public Component {
public:
    GameObject* levelsPanel = nullptr;
    GameObject* loadingPanel = nullptr;
    GameObject* gamePlayPanel = nullptr;
    GameObject* gameModePanel = nullptr;
    std::vector<GameObject*> levels;  // entry i covers the button of level i + 2
    GameObject* soundBtn = nullptr;
    GameObject* playerBody = nullptr;
    GameObject* tyreFront = nullptr;
    GameObject* tyreRear = nullptr;
    // Shared with the play scene for the whole process; back to these at each launch.
    static inline bool sound = false;  // true: the player muted the game
    static inline bool activeLevelsPanel = false;
    static inline Color color{0, 0, 0, 0};
    GameObject* PP = nullptr;

    // Every scene covers levels 2 to 15; a cover for the last level, level 16, is the scene's
    // choice and, when present, is the fifteenth entry.
    static constexpr int kCovers = 14;
    static constexpr int kLastLevel = 16;

    void PPController();
    void onSelectCol(int index);
    void ColorChange(Color myColor);
    void onSound();
    void OnLevel_Select(int index);
    void BackBtn();
    void OnRate();
    void OnMore();
    // Asks the front end for its settings screen.
    void onSettings() { settingsAsked = true; }
    bool settingsAsked = false;
    Routine LevelSelectionAds();
    Routine BackBtnAds();

    void start() override;
    // Each level button of a level with a best time shows it under the level's number.
    void showBestTimes();

    static void describe(Fields<MenuManager>& f);
};

}  // namespace bc
