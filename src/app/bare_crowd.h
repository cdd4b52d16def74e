#pragma once
// The level's pursuers on a DetourCrowd of their own, with nothing of the game around it: the
// same mesh, crowd settings and agent parameters as the game's crowd, the agents where the
// game's stand when it is made, and the destinations the game gave its agents frame by frame,
// recorded while the game ran and replayed afterwards. Each frame asks for a moving destination
// as often as the game plans a path to one (every 3 m it moves or half a second) and steps the
// crowd, as a plain crowd user would.
#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/geometry.h"

class dtCrowd;

namespace bc {
class NavMeshAgent;
}

namespace bc::bench {

class BareCrowd {
public:
    // The game's agents as they stand now. Throws std::runtime_error without a crowd.
    explicit BareCrowd(Engine& engine);
    ~BareCrowd();
    BareCrowd(const BareCrowd&) = delete;
    BareCrowd& operator=(const BareCrowd&) = delete;

    // Room for `frames` recordings, so that recording allocates nothing while the game is timed.
    void reserve(std::size_t frames);
    // After a game frame: its scaled time and each agent's destination.
    void record(float dt);
    std::size_t recordedFrames() const { return dts_.size(); }
    std::size_t agentCount() const { return sources_.size(); }

    // Replays every recorded frame on the bare crowd; the real seconds it took. Valid while the
    // game's scene (and so its mesh) lives.
    double replay();

private:
    struct Deleter {
        void operator()(dtCrowd* c) const;
    };
    Engine& engine_;
    std::vector<const NavMeshAgent*> sources_;
    std::unique_ptr<dtCrowd, Deleter> crowd_;
    std::vector<int> index_;          // each source's agent in the bare crowd
    std::vector<float> dts_;
    std::vector<Vec3> destinations_;  // sources_.size() a frame
    std::vector<char> hasDestination_;
};

}  // namespace bc::bench
