// How the bike rides on the test track: one pass of every scripted ride, its measures as counters.
#include <benchmark/benchmark.h>

#include <string>

#include "app/ride_feel.h"

namespace {

void RideFeel(benchmark::State& state) {
    // Declared outside the loop so that the measures of the pass are still there for the counters.
    bc::ride::RideFeel r;
    for (auto _ : state) r = bc::ride::measure();
    // The counters are the point of this case, more than its time; the ending of a name gives the
    // unit where there is one.
    state.counters["comHeight_m"] = r.centreOfMassHeight;
    state.counters["accelLoadFront_N"] = r.accelLoadFront;
    state.counters["accelLoadRear_N"] = r.accelLoadRear;
    state.counters["brakeLoadFront_N"] = r.brakeLoadFront;
    state.counters["brakeLoadRear_N"] = r.brakeLoadRear;
    state.counters["to100kmh_s"] = r.to100;
    state.counters["to200kmh_s"] = r.to200;
    state.counters["toLimit_s"] = r.toLimit;
    state.counters["topSpeed"] = r.topSpeed;
    state.counters["brakeDistance_m"] = r.brakeDistance;
    state.counters["frontTurning"] = r.frontTurningShare;
    state.counters["airTime_s"] = r.airTime;
    state.counters["landingKept"] = r.landingKept();
    state.counters["boostGain"] = r.boostGain();
    state.counters["turnFull_deg"] = r.turnFull;
    state.counters["turnHalf_deg"] = r.turnHalf;
    state.counters["cornerTime_s"] = r.cornerTime;
    state.counters["cornerRadius_m"] = r.cornerRadius;
    state.counters["sideGrip_g"] = r.sideGrip;
    // The speed in the name comes from the measurement itself, cut to a whole number: a fromKmh of
    // 35 gives "turnIn35_radius_m". Counters are keyed by name, so two entries with the same whole
    // speed would overwrite each other.
    for (const auto* t : {&r.turnIn35, &r.turnIn50, &r.turnIn65}) {
        const std::string from = "turnIn" + std::to_string(static_cast<int>(t->fromKmh)) + "_";
        state.counters[from + "radius_m"] = t->radius;
        state.counters[from + "drift_deg"] = t->drift;
        state.counters[from + "swingBack_deg"] = t->swingBack;
    }
    for (const auto* t : {&r.tapReleased, &r.tapHeld, &r.tap65Released, &r.tap65Held}) {
        // Taps come in pairs at one speed, so the throttle has to be part of the name to keep the
        // two apart.
        const std::string from = "tap" + std::to_string(static_cast<int>(t->fromKmh)) + (t->throttle ? "Held_" : "Released_");
        state.counters[from + "course_deg"] = t->course;
        state.counters[from + "drift_deg"] = t->drift;
    }
}
// Fixed at one iteration: without it the library would repeat the whole pass to gather enough
// time.
BENCHMARK(RideFeel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
