/*
 * Polls both ad services each update, remembers which one has a video, and plays it when the
 * button is pressed. The reward takes one of two paths: through the ad controller's
 * rewardFunction, or through a result callback that holds the list itself.
 */
#include "ads/WatchVideo.h"

#include "ads/AdsController.h"
#include "platform/engine.h"

namespace bc {

namespace {
// The result may come after the button's scene has gone; the reward list lives on with it.
void handleShowResult(Engine& engine, const EventList* reward, ShowResult result) {
    // Only a finished video runs the reward; the other two results are just logged.
    switch (result) {
        case ShowResult::Finished:
            if (reward) reward->invoke(engine);
            break;
        case ShowResult::Skipped:
            engine.log().log("The ad was skipped before reaching the end.");
            break;
        case ShowResult::Failed:
            engine.log().error("The ad failed to be shown.");
            break;
    }
}
}  // namespace

void WatchVideo::describe(Fields<WatchVideo>& f) {
    f.required("WatchVideoButton", &WatchVideo::WatchVideoButton)
        .field("RewadFunction", &WatchVideo::RewadFunction)
        .field("isPelion", &WatchVideo::isPelion)
        .field("isReady", &WatchVideo::isReady)
        .op("ShowWatchVideo", &WatchVideo::ShowWatchVideo);
}

void WatchVideo::start() {
    // The button may outlive this component; find it by its object when pressed.
    Engine* eng = &engine();
    const ObjectId self = gameObject().id();
    WatchVideoButton->onClick.addListener([eng, self] {
        if (GameObject* o = eng->find(self))
            if (auto* w = o->getComponent<WatchVideo>()) w->ShowWatchVideo();
    });
}

// The video service has priority, and the controller is asked only when that service has nothing.
// With neither ready, both flags keep their last values.
void WatchVideo::update() {
    if (engine().videoAds().isReady()) {
        isPelion = false;
        isReady = true;
    } else if (AdsController::Instance(engine())->isRewaredVideo()) {
        isPelion = true;
        isReady = true;
    }
}

void WatchVideo::ShowWatchVideo() {
    if (!isReady) return;
    if (isPelion) {
        AdsController* ads = AdsController::Instance(engine());
        // Must be set before the show, because the controller runs its own rewardFunction when the
        // reward is reported.
        ads->rewardFunction = RewadFunction;
        ads->ShowRewaredVideo();
        isPelion = false;
        isReady = false;
    } else {
        Engine* eng = &engine();
        std::shared_ptr<const EventList> reward = RewadFunction;
        engine().videoAds().show([eng, reward](ShowResult r) { handleShowResult(*eng, reward.get(), r); });
        // Further presses do nothing until update finds a video ready again.
        isReady = false;
    }
}

void WatchVideo::HandleShowResult(ShowResult result) { handleShowResult(engine(), RewadFunction.get(), result); }

}  // namespace bc
