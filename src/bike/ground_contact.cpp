// Drive step, per wheel: ground contact, the surface's dust or skid effect and wheel sound,
// the axle's suspension height, skid marks, drag, and the push down while airborne.
#include <cmath>

#include "bike/BikeControl.h"
#include "platform/engine.h"
#include "platform/mathf.h"

namespace bc {
namespace {

// Takes accel as a parameter because the field is private to BikeControl, while brake and speed
// are public.
void surfaceEffect(BikeControl& bike, const std::vector<HitGround>& surfaces, const WheelHit& hit, bool rear,
                   float accel, float dt, ParticleSystem& effect, AudioSource& sound) {
    const float side = std::fabs(hit.sidewaysSlip);
    const float speed = bike.speed;
    bool dusty = false;
    const GameObject* ground = hit.collider ? &hit.collider->gameObject() : nullptr;
    for (const HitGround& s : surfaces) {
        // There is no early exit: if several entries share the tag, the last one decides dust and
        // colour. Without a match dusty stays false, yet a skid still shows.
        if (!ground || !ground->compareTag(s.tag)) continue;
        dusty = s.grounded;
        // The brake clip is chosen at once, but the ground clip waits until the current sound has
        // ended.
        if ((bike.brake || side > 0.5f) && speed > 1) {
            sound.clip = s.brakeSound;
        } else if (sound.clip != s.groundSound && !sound.isPlaying()) {
            sound.clip = s.groundSound;
        }
        effect.startColor = s.brakeColor;
    }
    if (dusty && speed > 5 && !bike.brake) {
        effect.emissionEnabled = true;
        sound.volume = 0.5f;
        if (!sound.isPlaying()) sound.play();
    } else if ((bike.brake || side > 0.6f) && speed > 1) {
        // A skidding front wheel shows only under the back pedal.
        if (accel < 0 || rear) {
            if (!sound.isPlaying()) sound.play();
            effect.emissionEnabled = true;
            // Loudness grows with speed: 30 gives 0.5, and from 60 on it is full.
            sound.volume = mathf::clamp(speed / 60, 0, 1);
        }
    } else {
        effect.emissionEnabled = false;
        sound.volume = mathf::lerp(sound.volume, 0, dt * 10);
    }
}

}  // namespace

void BikeControl::groundContact(WheelComponent& w, int index, float dt) {
    Transform& axle = w.axle->transform();
    const Vec3 remembered = axle.localPosition();
    const float travel = bikeWheels.setting.Distance;
    const bool rear = index == 1;

    WheelHit hit;
    // During a wheelie the front wheel counts as airborne even if its collider still reports a
    // hit.
    const bool touching = w.collider->getGroundHit(hit) && (rear || Wheelie == 0);
    SkidMarkSwitch* marks = w.collider->gameObject().getComponent<SkidMarkSwitch>();
    float h;
    if (touching) {
        if (GameObject* prefab = bikeParticles.brakeParticlePrefab) {
            GameObject*& slot = Particle[index];
            // Each wheel gets its effect object on first contact and reuses it afterwards.
            if (!slot) {
                GameObject* copy = engine().instantiate(*prefab, w.wheel->transform().position(), identityRotation());
                copy->setName("WheelParticle");
                copy->transform().setParent(&gameObject());
                copy->addComponent<AudioSource>();
                slot = copy;
            }
            // Both components are dereferenced unchecked: the AudioSource was added above, but the
            // prefab must bring its own ParticleSystem.
            surfaceEffect(*this, bikeSetting.hitGround, hit, rear, accel, dt,
                          *slot->getComponentInChildren<ParticleSystem>(), *slot->getComponent<AudioSource>());
        }
        // Put the wheel model onto the ground, within the travel of its start height.
        const float above = glm::dot(w.wheel->transform().position() - hit.point, gameObject().transform().up());
        // With radius 0.3 and the model 0.35 above the contact point, the axle drops by 0.05, but
        // never further than the travel from its start height.
        h = mathf::clamp(remembered.y - (above - w.collider->radius), w.startPos.y - travel, w.startPos.y + travel);
        myRigidbody->setAngularDrag(crash ? 0.0f : 10.0f);
        // Both wheels write this one flag, so it holds the result of whichever was handled last.
        grounded = true;
        if (marks) marks->setEnabled(true);
    } else {
        grounded = false;
        if (marks) marks->setEnabled(false);
        if (GameObject* effect = Particle[index]) effect->getComponentInChildren<ParticleSystem>()->emissionEnabled = false;
        // Without contact the axle hangs at the lower end of its travel.
        h = w.startPos.y - travel;
        // Asks the colliders and not `touching`, so a wheelie with the rear wheel down does not
        // count as flight. The raised centre of mass lasts until applyCrashPosture next sets it,
        // and the lower drag until a wheel touches again.
        if (!wheels[0].collider->isGrounded() && !wheels[1].collider->isGrounded()) {
            myRigidbody->setCenterOfMass({0, 0.2f, 0});
            myRigidbody->setAngularDrag(1);
            myRigidbody->addForce({0, -10000, 0});
        }
    }
    axle.setLocalPosition({remembered.x, h, remembered.z});
}

}  // namespace bc
