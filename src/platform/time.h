#pragma once
// Game time. Scaled time stretches with the global time scale and stands still at 0.
namespace bc {

struct Time {
    static constexpr float kFixedDeltaTime = 0.02f;

    float timeScale = 1.0f;          // the global time scale; survives scene loads
    float deltaTime = 0.0f;          // this frame, scaled; the fixed step inside a physics step
    float unscaledDeltaTime = 0.0f;  // this frame, real, a hitch included in full
    float fixedDeltaTime = kFixedDeltaTime;
    double timeSinceLevelLoad = 0.0; // scaled seconds since the current scene was loaded
    double time = 0.0;               // scaled seconds since start-up
    double realtimeSinceStartup = 0.0;
    long frameCount = 0;
    long fixedStepCount = 0;
    bool inFixedStep = false;
};

}  // namespace bc
