#pragma once
// An on-screen button that offers a rewarded video from whichever ad service has one ready
// and runs the scene's reward once it has been watched.
#include <memory>

#include "platform/ads.h"
#include "platform/events.h"
#include "platform/presentation.h"
#include "platform/reflect.h"

namespace bc {

class WatchVideo : public Component {
public:
    UIButton* WatchVideoButton = nullptr;
    std::shared_ptr<EventList> RewadFunction = std::make_shared<EventList>();
    bool isPelion = false;  // the ready video is the mobile ads service's rewarded video
    bool isReady = false;

    void ShowWatchVideo();
    void HandleShowResult(ShowResult result);

    void start() override;
    void update() override;

    static void describe(Fields<WatchVideo>& f);
};

}  // namespace bc
