#pragma once
// The particles of the scene's particle systems, simulated on the CPU for drawing: each
// system's emission switch, rate and start colour decide what appears; its kind decides how
// it moves (dust, skid smoke, boost exhaust, explosion, sparks). The generator is our own and
// seeded, so that the same frames give the same particles.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/presentation.h"

namespace bc::render {

struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0, lifetime = 1;
    float size = 0.3f, growth = 1;  // size at the end of its life = size * growth
    Color color;
    bool glow = false;  // drawn additively
    float currentSize() const { return size * (1 + (growth - 1) * (age / lifetime)); }
    float alpha() const;
};

class ParticleField {
public:
    static constexpr std::size_t kMaxPerSystem = 400;
    static constexpr int kExplosionBurst = 80;

    explicit ParticleField(std::uint32_t seed = 0x9A27u) : rng_(seed) {}

    // Advances every particle by `dt` seconds of game time and emits new ones. Particles of a
    // system whose object went away or was switched off vanish with it.
    void update(const Engine& engine, float dt);

    // Every live particle, system by system.
    std::vector<const Particle*> all() const;
    std::size_t count() const;
    std::size_t countFor(const ParticleSystem& ps) const;

private:
    struct Emitter {
        const ParticleSystem* system = nullptr;
        float pending = 0;   // fractional particles owed by the rate
        bool burstDone = false;
        bool seen = false;
        std::vector<Particle> particles;
    };
    using Key = std::pair<ObjectId, int>;  // object and the system's index on it

    float uniform();  // 0 .. 1
    Vec3 inSphere();
    void emit(Emitter& e, const GameObject& o);

    std::uint32_t rng_;
    std::map<Key, Emitter> emitters_;
};

}  // namespace bc::render
