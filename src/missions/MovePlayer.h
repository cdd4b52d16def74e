#pragma once
// The mission controller on the bike: the chosen level's checkpoints in order, the arrow to
// the next one, and the level's outcomes (game over, level complete, slow motion).
#include <span>
#include <vector>

#include "platform/presentation.h"
#include "platform/settings.h"
#include "platform/reflect.h"
#include "platform/routine.h"

namespace bc {

class MovePlayer : public Component {
public:
    AudioSource* crashSound = nullptr;
    std::vector<GameObject*> targets;  // the checkpoints of every level
    std::vector<GameObject*> models;   // entries 0 and 1 get "Blast" at the crash, and burn
    std::vector<GameObject*> police;   // entries 0 to 2 are stopped when the level ends
    GameObject* gamePlayPanel = nullptr;
    GameObject* gameOverPanel = nullptr;
    GameObject* levelCompPanel = nullptr;
    GameObject* explosion = nullptr;
    GameObject* expCamera = nullptr;
    GameObject* mainCamera = nullptr;
    GameObject* arrow = nullptr;
    GameObject* player = nullptr;
    GameObject* loading = nullptr;
    // A bike below this height (world y, metres) has fallen off the map: the run ends as at a
    // crash, never with a fall that goes on for ever.
    float fallDepth = -20;

    // Process-wide outcome signals, kept across scene loads.
    static inline bool levelCompleted = false;
    static inline bool levelFailed = false;
    static inline bool slow = false;  // while true, every pursuer stands still

    int level() const { return levelNumber; }
    int stage() const { return first; }
    // The checkpoint the arrow leads to; null before set-up, once the last has been reached and
    // for a level outside the table.
    GameObject* nextCheckpoint() const;
    int checkpointCount() const;     // of the level; 0 outside the table
    int checkpointsReached() const;  // 0 .. checkpointCount()

    // A level skipped by a reward unlocks the next one as completing it would.
    void onSkipLevel();

    void start() override;
    void update() override;
    void onTriggerEnter(GameObject& other) override;
    void onCollisionEnter(GameObject& other) override;

    static void describe(Fields<MovePlayer>& f);

private:
    void ManageCheckPointsTwo(int zero, int one);
    void ManageCheckPointsThree(int zero, int one, int two);
    void ManageCheckPointsFree();
    void stepCheckpoints(std::span<const int> order);
    void aimAt(int target);
    void destroyTarget(int target);
    void stopPolice();
    Animator& riderAnimator();
    Routine WaitLevelComplete();
    Routine WaitGameOver();
    Routine WaitforSlow();

    int levelNumber = 0;
    int first = 0;
    bool fallen = false;
};

// Finishing the highest unlocked level unlocks the next: "UnlockedLevelNumber" rises by one when
// it equals `level`, the level this run started (another copy of the game sharing the store may
// have changed "LevelNumber" since), and nothing is written otherwise.
void unlockNextLevel(SettingsStore& store, int level);

}  // namespace bc
