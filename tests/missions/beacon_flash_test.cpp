// A police car's light bar: its two lamps take turns, each lighting its Light and lenses in its
// own spans of game time, and a lamp with no time between flashes is refused by name.
#include <gtest/gtest.h>

#include <string>

#include "missions/BeaconFlash.h"
#include "missions/mission_rig.h"

using namespace bc;

namespace {

const std::string kBar = R"({"name": "Bar", "objects": [
  {"name": "BeaconRed", "components": [{"type": "Light", "intensity": 3}, {"type": "BeaconFlash", "phase": 0}],
   "children": [{"name": "RedLens", "components": [{"type": "MeshRenderer", "materials": [{"color": [1, 0, 0, 1], "emission": 1}]}]}]},
  {"name": "BeaconBlue", "components": [{"type": "Light", "intensity": 3}, {"type": "BeaconFlash", "phase": 1}],
   "children": [{"name": "BlueLens", "components": [{"type": "MeshRenderer", "materials": [{"color": [0, 0, 1, 1], "emission": 1}]}]}]}]})";

struct Lamp {
    Light* light;
    Material* lens;
};

Lamp lamp(test::HeadlessEngine& e, const std::string& beacon, const std::string& lens) {
    return {e->findByName(beacon)->getComponent<Light>(), &e->findByName(lens)->getComponent<MeshRenderer>()->materials[0]};
}

TEST(BeaconFlash, TheTwoLampsOfABarTakeTurnsAndADarkLensKeepsATraceOfItsColour) {
    test::registerForMissionTests();
    test::HeadlessEngine e;
    e.loadSceneText(kBar);
    const Lamp red = lamp(e, "BeaconRed", "RedLens"), blue = lamp(e, "BeaconBlue", "BlueLens");
    int redSpans = 0, blueSpans = 0;
    bool redWas = false;
    // A quarter of a second each: in the first 1.95 s, four turns for each lamp.
    for (int frame = 0; frame < 117; ++frame) {
        e.run(1);
        const bool redOn = red.light->enabled(), blueOn = blue.light->enabled();
        ASSERT_NE(redOn, blueOn) << "frame " << frame << ": exactly one lamp is lit";
        EXPECT_EQ(red.lens->emission > 0, redOn) << "frame " << frame;
        EXPECT_EQ(blue.lens->emission > 0, blueOn) << "frame " << frame;
        if (redOn && !redWas) ++redSpans;
        if (!redOn && (redWas || frame == 0)) ++blueSpans;
        redWas = redOn;
    }
    EXPECT_EQ(redSpans, 4);
    EXPECT_EQ(blueSpans, 4);
    // Dark, the red lens is a dim red, not black.
    const Material& dark = red.light->enabled() ? *blue.lens : *red.lens;
    EXPECT_GT(dark.color.r + dark.color.b, 0.1f);
    EXPECT_LT(dark.color.r + dark.color.b, 0.5f);
}

TEST(BeaconFlash, APeriodOfNothingIsASceneErrorNamingTheObjectAndField) {
    test::registerForMissionTests();
    test::HeadlessEngine e;
    try {
        e.loadSceneText(R"({"name": "Bar", "objects": [{"name": "BeaconRed", "components": [{"type": "BeaconFlash", "period": 0}]}]})");
        e.run(1);
        FAIL() << "a period of 0 was taken";
    } catch (const SceneError& err) {
        const std::string what = err.what();
        EXPECT_NE(what.find("BeaconRed"), std::string::npos) << what;
        EXPECT_NE(what.find("period"), std::string::npos) << what;
    }
}

}  // namespace
