// The renderer's choices made without OpenGL: which meshes go into the static batches, and
// which graphics quality a first run starts with.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "frontends/window/gl/batch_plan.h"
#include "frontends/window/quality_choice.h"

namespace bc {
namespace {

render::DrawItem item(ObjectId id, Vec3 at, Color c = {0.5f, 0.5f, 0.5f, 1}) {
    render::DrawItem d;
    d.object = id;
    d.model = glm::translate(Mat4(1.0f), at);
    d.color = c;
    d.translucent = c.a < 0.99f;
    return d;
}

// Runs a frame of the plan and says which objects are drawn one by one.
std::vector<ObjectId> loose(gl::BatchPlan& plan, const std::vector<render::DrawItem>& items) {
    std::vector<ObjectId> ids;
    for (const auto& d : plan.sort(items)) ids.push_back(d.object);
    return ids;
}

TEST(BatchPlan, UnmovingMeshesAreBatchedAndLeaveWhenTheyMoveChangeOrGo) {
    gl::BatchPlan plan;
    const auto wall = item(1, {10, 0, 10}), car = item(2, {100, 0, 10}), glass = item(3, {10, 2, 10}, {1, 1, 1, 0.5f});
    for (int i = 0; i < gl::kSettleFrames; ++i) EXPECT_EQ(loose(plan, {wall, car, glass}).size(), 3u);
    EXPECT_EQ(loose(plan, {wall, car, glass}), (std::vector<ObjectId>{3})) << "blended meshes stay loose";
    EXPECT_EQ(plan.batchedCount(), 2u);
    const gl::CellKey wallCell{0, 0, true, gl::SurfaceKind::Plain}, carCell{1, 0, true, gl::SurfaceKind::Plain};
    EXPECT_EQ(plan.dirty(), (std::set<gl::CellKey>{wallCell, carCell}));
    plan.clearDirty();

    // The car drives off: it is drawn loose from then on, and its old cell is rebuilt.
    auto moved = item(2, {101, 0, 10});
    EXPECT_EQ(loose(plan, {wall, moved, glass}), (std::vector<ObjectId>{2, 3}));
    EXPECT_EQ(plan.dirty(), (std::set<gl::CellKey>{carCell}));
    EXPECT_TRUE(plan.members(carCell).empty());
    plan.clearDirty();
    // Standing still again, it waits longer than a new mesh before it is batched again.
    for (int i = 0; i < gl::kSettleFrames + 1; ++i) EXPECT_EQ(loose(plan, {wall, moved, glass}).size(), 2u);

    // The wall turns red (a tint): it leaves its cell, which is rebuilt.
    plan.clearDirty();
    EXPECT_EQ(loose(plan, {item(1, {10, 0, 10}, {1, 0, 0, 1}), moved, glass}), (std::vector<ObjectId>{1, 2, 3}));
    EXPECT_EQ(plan.dirty(), (std::set<gl::CellKey>{wallCell}));
    EXPECT_TRUE(plan.members(wallCell).empty());

    // A batched post is switched off: its cell is rebuilt without it.
    gl::BatchPlan fresh;
    const auto post = item(4, {20, 0, 20});
    for (int i = 0; i <= gl::kSettleFrames; ++i) loose(fresh, {post});
    ASSERT_EQ(fresh.members(wallCell).size(), 1u);
    fresh.clearDirty();
    EXPECT_TRUE(loose(fresh, {}).empty());
    EXPECT_EQ(fresh.dirty(), (std::set<gl::CellKey>{wallCell}));
    EXPECT_TRUE(fresh.members(wallCell).empty());
}

// Runs the plan until a list of opaque items is batched, and clears the cells it made.
void settle(gl::BatchPlan& plan, const std::vector<render::DrawItem>& items) {
    for (int i = 0; i <= gl::kSettleFrames; ++i) loose(plan, items);
    plan.clearDirty();
}

TEST(BatchPlan, AChangeToAnyDrawnFieldTakesTheMeshOutOfItsBatch) {
    const gl::CellKey cell{0, 0, true, gl::SurfaceKind::Plain};
    struct Case {
        const char* what;
        void (*change)(render::DrawItem&);
    };
    const Case cases[] = {
        {"colour", [](render::DrawItem& d) { d.color.g = 0.6f; }},
        {"glow", [](render::DrawItem& d) { d.emission = 0.3f; }},
        {"surface", [](render::DrawItem& d) { d.surface = "grass"; }},
        {"mesh", [](render::DrawItem& d) { d.mesh = "cylinder"; }},
        {"shadow", [](render::DrawItem& d) { d.castShadows = false; }},
        {"size", [](render::DrawItem& d) { d.model = glm::scale(d.model, Vec3{1, 2, 1}); }},
    };
    for (const Case& c : cases) {
        gl::BatchPlan plan;
        const auto wall = item(1, {10, 0, 10});
        settle(plan, {wall});
        ASSERT_EQ(plan.members(cell).size(), 1u) << c.what;
        auto changed = wall;
        c.change(changed);
        EXPECT_EQ(loose(plan, {changed}), (std::vector<ObjectId>{1})) << c.what;
        EXPECT_TRUE(plan.dirty().count(cell)) << c.what;
        EXPECT_TRUE(plan.members(cell).empty()) << c.what;
    }
}

TEST(BatchPlan, AnObjectsMeshesAreToldApartByTheirPlaceAndTheRestKeepTheirBatchesWhenOneGoes) {
    const gl::CellKey cell{0, 0, true, gl::SurfaceKind::Plain};
    gl::BatchPlan plan;
    // A gate's two posts and its glowing volume, which comes after the opaque meshes.
    const auto postA = item(5, {10, 0, 10}), postB = item(5, {14, 0, 10}), volume = item(5, {12, 2, 10}, {0, 1, 0, 0.3f});
    const auto wall = item(1, {20, 0, 20}), kerb = item(2, {30, 0, 30}), lamp = item(3, {40, 0, 40});
    settle(plan, {wall, postA, kerb, postB, lamp, volume});
    EXPECT_EQ(plan.batchedCount(), 5u);
    // Drawn in the cell by object, then by place among the object's meshes.
    std::vector<Vec3> at;
    for (const render::DrawItem* d : plan.members(cell)) at.push_back(Vec3(d->model[3]));
    EXPECT_EQ(at, (std::vector<Vec3>{{20, 0, 20}, {30, 0, 30}, {40, 0, 40}, {10, 0, 10}, {14, 0, 10}}));

    // The kerb goes: only it leaves, and the meshes after it are still found in their batches.
    EXPECT_EQ(loose(plan, {wall, postA, postB, lamp, volume}), (std::vector<ObjectId>{5}));
    EXPECT_EQ(plan.dirty(), (std::set<gl::CellKey>{cell}));
    EXPECT_EQ(plan.batchedCount(), 4u);
    plan.clearDirty();
    // A new mesh comes first: it waits to settle, and nothing else changes.
    const auto sign = item(7, {50, 0, 50});
    EXPECT_EQ(loose(plan, {sign, wall, postA, postB, lamp, volume}), (std::vector<ObjectId>{7, 5}));
    EXPECT_TRUE(plan.dirty().empty());
    // The gate's first post goes: the second now comes first among its meshes, at the place the
    // first one had, so the first post's batch gives way to it.
    EXPECT_EQ(loose(plan, {sign, wall, postB, lamp, volume}), (std::vector<ObjectId>{7, 5, 5}));
    EXPECT_EQ(plan.batchedCount(), 2u) << "the wall and the lamp";
}

TEST(QualityChoice, TheFirstRunMeasuresTheMedianOfTheFramesAfterTheFirst) {
    struct Case {
        double ms;
        Quality expected;
    };
    for (const Case& c : {Case{3, Quality::High}, Case{9, Quality::Medium}, Case{30, Quality::Low}}) {
        QualityProbe probe;
        std::optional<Quality> chosen;
        // The first frames are slow (uploads, shader builds) and must not count.
        for (int i = 0; i < QualityProbe::kSkipped; ++i) EXPECT_FALSE(probe.add(500));
        for (int i = 0; i < QualityProbe::kMeasured && !chosen; ++i) chosen = probe.add(i % 5 == 0 ? 60 : c.ms);
        ASSERT_TRUE(chosen) << c.ms;
        EXPECT_EQ(*chosen, c.expected) << c.ms << " ms: an occasional slow frame does not decide";
        EXPECT_FALSE(probe.measuring());
        EXPECT_FALSE(probe.add(c.ms)) << "it chooses once";
    }
}

}  // namespace
}  // namespace bc
