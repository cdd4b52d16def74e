#include "engine/render/occlusion.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace bc::render {
namespace {

// The eye 1.5 m up at the origin, looking down -z, as the chase camera looks along a street.
const Vec3 kEye{0, 1.5f, 0};
Mat4 viewProj() {
    const Mat4 proj = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 500.0f);
    return proj * glm::lookAt(kEye, kEye + Vec3{0, 0, -1}, Vec3{0, 1, 0});
}

// A box standing on the ground: centre x and z, its width, depth and height.
Mat4 building(float x, float z, float w, float d, float h) {
    return glm::scale(glm::translate(Mat4{1.0f}, Vec3{x, h * 0.5f, z}), Vec3{w, h, d});
}

struct Box {
    Vec3 lo, hi;
};
Box boxOf(float x, float z, float w, float d, float h) { return {{x - w / 2, 0, z - d / 2}, {x + w / 2, h, z + d / 2}}; }

class Occlusion : public ::testing::Test {
protected:
    void SetUp() override { picture.begin(viewProj(), kEye, 160, 90); }
    bool hidden(const Box& b) const { return picture.hides(b.lo, b.hi); }
    OcclusionBuffer picture;
};

TEST_F(Occlusion, ABuildingAheadHidesOnlyWhatIsWhollyBehindIt) {
    // Its roof in view, 8 m up, 25 m ahead.
    picture.addBox(building(0, -30, 30, 10, 8));
    EXPECT_TRUE(hidden(boxOf(0, -60, 10, 10, 10))) << "straight behind, lower on screen";
    EXPECT_TRUE(hidden(boxOf(0, -40, 30, 10, 8))) << "one of its size just behind it";
    EXPECT_FALSE(hidden(boxOf(40, -60, 10, 10, 10))) << "beside it";
    EXPECT_FALSE(hidden(boxOf(0, -60, 10, 10, 30))) << "taller, its top shows over the roof";
    EXPECT_FALSE(hidden(boxOf(0, -40, 60, 10, 8))) << "wider, its ends show round it";
    EXPECT_FALSE(hidden(boxOf(0, -20, 4, 4, 4))) << "in front of it";
    EXPECT_FALSE(hidden(boxOf(0, -30, 30, 10, 8))) << "the building's own box";
}

TEST_F(Occlusion, ABuildingSeenCornerOnHidesWhatIsBehindItsCorner) {
    // Turned 45 degrees, its two near faces meet in an edge straight ahead.
    picture.addBox(glm::rotate(building(0.3f, -40, 20, 20, 12), glm::radians(45.0f), Vec3{0, 1, 0}));
    EXPECT_TRUE(hidden(boxOf(0, -80, 4, 4, 4)));
}

TEST_F(Occlusion, AGapBetweenTwoBuildingsShowsWhatIsBehindIt) {
    // Two blocks 30 m ahead with a gap of 0.4 m, well under a pixel of the picture there.
    picture.addBox(building(-10.2f, -30, 20, 10, 30));
    picture.addBox(building(10.2f, -30, 20, 10, 30));
    EXPECT_FALSE(hidden(boxOf(0, -80, 2, 2, 10))) << "seen through the gap";
    EXPECT_TRUE(hidden(boxOf(-10, -80, 2, 2, 10))) << "behind the left block";
}

TEST_F(Occlusion, AWallBesideTheEyeStillHidesWhatIsBehindIt) {
    // A wall from behind the eye to far ahead, just to its right: clipped at the eye, it still
    // covers the right of the picture.
    picture.addBox(building(3, -50, 1, 110, 30));
    EXPECT_TRUE(hidden(boxOf(20, -30, 5, 5, 5)));
    EXPECT_FALSE(hidden(boxOf(-20, -30, 5, 5, 5))) << "on the open side";
}

TEST_F(Occlusion, NothingIsHiddenWithoutCoverOrWhenReachingBehindTheEye) {
    EXPECT_FALSE(hidden(boxOf(0, -60, 10, 10, 10))) << "nothing added";
    picture.addBox(building(0, -30, 30, 10, 20));
    EXPECT_FALSE(hidden({{-1, 0, -1}, {1, 1, 1}})) << "round the eye";
    EXPECT_FALSE(hidden(boxOf(0, 30, 10, 10, 10))) << "behind the eye";
    EXPECT_FALSE(hidden(boxOf(300, -60, 10, 10, 10))) << "off the picture";
}

}  // namespace
}  // namespace bc::render
