/*
 * Simulates short-lived particles for the scene's particle systems, with one emitter for each
 * enabled system on an active object. update first matches emitters to the scene and drops those
 * left over, then moves, ages and removes particles, and last emits new ones. All emitters draw
 * from one random state, so the order of draws affects every later value.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

namespace bc::render {

float Particle::alpha() const {
    // With a colour alpha of 1, this gives 0.475 at t = 0.05, peaks at 0.9 at t = 0.1 and falls to
    // 0 at the end of life.
    const float t = age / lifetime;
    // Quick fade-in, slow fade-out.
    return color.a * std::min(1.0f, t * 10.0f) * (1.0f - t);
}

float ParticleField::uniform() {
    // A xorshift step: a state of zero would stay zero for good, so it must start as something
    // else.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // 24 bits fit a float exactly, so the result can be 0 but never rounds up to 1.
    return static_cast<float>(rng_ & 0xFFFFFF) / static_cast<float>(0x1000000);
}

Vec3 ParticleField::inSphere() {
    for (;;) {
        Vec3 v{uniform() * 2 - 1, uniform() * 2 - 1, uniform() * 2 - 1};
        // Points of the cube outside the unit sphere are thrown away, which keeps the spread even;
        // about half the tries pass. The length varies too, so callers get varied speeds as well
        // as directions.
        if (glm::dot(v, v) <= 1.0f) return v;
    }
}

void ParticleField::emit(Emitter& e, const GameObject& o) {
    const ParticleSystem& ps = *e.system;
    const Transform& t = o.transform();
    Particle p;
    p.position = t.position();
    // The factor runs from 0.7 to 1.3. The floor keeps alpha() from dividing by zero.
    p.lifetime = std::max(0.05f, ps.startLifetime * (0.7f + 0.6f * uniform()));
    p.size = ps.startSize * (0.7f + 0.6f * uniform());
    p.color = ps.startColor;
    const float speed = ps.startSpeed * (0.6f + 0.8f * uniform());
    if (ps.kind == "exhaust") {
        p.velocity = -t.forward() * speed * 4.0f + inSphere() * 0.4f;
        p.growth = 2.5f;
        p.glow = true;
    } else if (ps.kind == "explosion") {
        const Vec3 dir = inSphere();
        p.velocity = dir * speed * 7.0f + Vec3{0, 2.0f, 0};
        p.growth = 4.0f;
        p.glow = true;
    } else if (ps.kind == "sparks") {
        p.velocity = inSphere() * speed * 5.0f + Vec3{0, 3.0f, 0};
        p.growth = 0.3f;
        p.glow = true;
    } else if (ps.kind == "skid") {
        p.velocity = Vec3{0, 0.6f, 0} * speed + inSphere() * 0.5f;
        p.growth = 4.0f;
    } else {  // dust
        p.velocity = Vec3{0, 0.8f, 0} * speed + inSphere() * 0.8f * speed;
        p.growth = 3.0f;
    }
    // New particles go to the back and removal keeps their order, so the front one is the oldest.
    if (e.particles.size() >= kMaxPerSystem) e.particles.erase(e.particles.begin());
    e.particles.push_back(p);
}

void ParticleField::update(const Engine& engine, float dt) {
    for (auto& [key, e] : emitters_) e.seen = false;
    for (GameObject* o : engine.objectsWith<ParticleSystem>()) {
        if (!o->alive() || !o->activeInHierarchy()) continue;
        int index = 0;
        for (ParticleSystem* ps : o->getComponents<ParticleSystem>()) {
            Emitter& e = emitters_[{o->id(), index++}];
            // The key is an object id and a position among its systems, so another component can
            // turn up under an old key; it starts afresh.
            if (e.system != ps) {
                e = Emitter{};
                e.system = ps;
            }
            e.seen = ps->enabled();
        }
    }
    // This must come before the loop below, which follows each emitter's system pointer: an
    // emitter not seen this time may point to a component that is gone.
    for (auto it = emitters_.begin(); it != emitters_.end();) {
        if (!it->second.seen) it = emitters_.erase(it);
        else ++it;
    }
    if (dt <= 0) return;
    for (auto& [key, e] : emitters_) {
        const ParticleSystem& ps = *e.system;
        const GameObject& o = ps.gameObject();
        // Move and age.
        const bool smoke = ps.kind == "dust" || ps.kind == "skid";
        // The exponential makes drag independent of frame rate: two half steps slow a particle as
        // much as one whole step.
        const float drag = std::exp(-dt * (smoke ? 2.0f : 1.2f));
        const Vec3 gravity = ps.kind == "sparks" ? Vec3{0, -9.81f, 0} : smoke ? Vec3{0, 0.3f, 0} : Vec3{0, -0.5f, 0};
        for (Particle& p : e.particles) {
            p.age += dt;
            p.velocity = p.velocity * drag + gravity * dt;
            p.position += p.velocity * dt;
        }
        e.particles.erase(std::remove_if(e.particles.begin(), e.particles.end(),
                                         [](const Particle& p) { return p.age >= p.lifetime; }),
                          e.particles.end());
        // With emission off, the particles already out still move and fade.
        if (!ps.emissionEnabled) continue;
        // An explosion starts with a burst, then follows its rate.
        if (ps.kind == "explosion" && !e.burstDone) {
            e.burstDone = true;
            for (int i = 0; i < kExplosionBurst; ++i) emit(e, o);
        }
        // The fraction is carried over: a rate of 20 over 0.125 s adds 2.5, so two are emitted and
        // 0.5 waits.
        e.pending += std::max(0.0f, ps.rateOverTime) * dt;
        // A rate too high for one frame is cut to what the field holds.
        e.pending = std::min(e.pending, static_cast<float>(kMaxPerSystem));
        while (e.pending >= 1.0f) {
            e.pending -= 1.0f;
            emit(e, o);
        }
    }
}

std::vector<const Particle*> ParticleField::all() const {
    std::vector<const Particle*> out;
    for (auto& [key, e] : emitters_)
        for (const Particle& p : e.particles) out.push_back(&p);
    return out;
}

std::size_t ParticleField::count() const {
    std::size_t n = 0;
    for (auto& [key, e] : emitters_) n += e.particles.size();
    return n;
}

std::size_t ParticleField::countFor(const ParticleSystem& ps) const {
    for (auto& [key, e] : emitters_)
        if (e.system == &ps) return e.particles.size();
    return 0;
}

}  // namespace bc::render
