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
