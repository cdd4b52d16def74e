/*
 * Connects the physics and navigation components to the JSON they are loaded from. Each describe
 * function pairs JSON keys with the members they fill, and registerPhysicsComponents hands these
 * descriptions to the component registry under the type names used in data. Values that are
 * objects themselves, such as a spring or a friction curve, are read by FieldCodec
 * specializations, which stand ahead of the describe functions because a specialization must be
 * declared before its first use. Values out of range are reported through the LoadContext as they
 * are read. Adding the two systems to an engine is a separate call that does not depend on the
 * registration.
 */
#include "engine/physics/register.h"

#include "engine/assets/asset_name.h"
#include "engine/mesh/mesh_library.h"
#include "engine/navigation/navigation_system.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_system.h"
#include "engine/core/engine_loop.h"
#include "platform/navigation.h"
#include "platform/reflect.h"

namespace bc {

template <>
struct FieldCodec<OptionalVec3> {
    static void read(OptionalVec3& out, const Json& v, LoadContext& ctx) {
        FieldCodec<Vec3>::read(out.value, v, ctx);
        // Set whatever the numbers are, so an explicit zero vector still differs from a field that
        // was never read.
        out.set = true;
    }
};

template <>
struct FieldCodec<JointSpring> {
    static void read(JointSpring& out, const Json& v, LoadContext& ctx) {
        // Built on the first read and shared by later ones. The entries refer to members, not to
        // one object, so the same table serves every JointSpring; `out` is passed in separately.
        static const std::vector<FieldInfo> fields = [] {
            Fields<JointSpring> f;
            f.field("spring", &JointSpring::spring).field("damper", &JointSpring::damper)
                .field("targetPosition", &JointSpring::targetPosition);
            return f.list;
        }();
        readDescribed(&out, fields, v, ctx);
    }
};

template <>
struct FieldCodec<WheelFrictionCurve> {
    static void read(WheelFrictionCurve& out, const Json& v, LoadContext& ctx) {
        static const std::vector<FieldInfo> fields = [] {
            Fields<WheelFrictionCurve> f;
            f.field("extremumSlip", &WheelFrictionCurve::extremumSlip)
                .field("extremumValue", &WheelFrictionCurve::extremumValue)
                .field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip)
                .field("asymptoteValue", &WheelFrictionCurve::asymptoteValue)
                .field("stiffness", &WheelFrictionCurve::stiffness);
            return f.list;
        }();
        readDescribed(&out, fields, v, ctx);
    }
};

// The checks run once all fields are read and look at the finished struct rather than the JSON, so
// they cover whatever value each member ends up with.
template <>
struct FieldCodec<WheelModel> {
    static void read(WheelModel& out, const Json& v, LoadContext& ctx) {
        static const std::vector<FieldInfo> fields = [] {
            Fields<WheelModel> f;
            f.field("torqueUnit", &WheelModel::torqueUnit).field("brakeTorqueUnit", &WheelModel::brakeTorqueUnit)
                .field("inertiaFactor", &WheelModel::inertiaFactor).field("springPreload", &WheelModel::springPreload)
                .field("loadSensitivity", &WheelModel::loadSensitivity)
                .field("sidewaysLoadSensitivity", &WheelModel::sidewaysLoadSensitivity)
                .field("referenceLoad", &WheelModel::referenceLoad).field("rollingBrake", &WheelModel::rollingBrake)
                .field("rollingDrive", &WheelModel::rollingDrive)
                .field("forwardSlipScale", &WheelModel::forwardSlipScale)
                .field("sidewaysSlipScale", &WheelModel::sidewaysSlipScale)
                .field("sidewaysGrip", &WheelModel::sidewaysGrip)
                .field("brakeExponent", &WheelModel::brakeExponent)
                .field("brakeReference", &WheelModel::brakeReference);
            return f.list;
        }();
        readDescribed(&out, fields, v, ctx);
        // Zero is accepted for both units; only negative values fail.
        if (out.torqueUnit < 0 || out.brakeTorqueUnit < 0) ctx.fail("torque units must not be negative");
        // Written as !(x > 0) instead of x <= 0 so that NaN fails too, since any comparison with
        // NaN is false. The checks of this form below work the same way.
        if (!(out.inertiaFactor > 0)) ctx.fail("inertiaFactor must be above 0");
        if (!(out.referenceLoad > 0)) ctx.fail("referenceLoad must be above 0");
        if (!(out.forwardSlipScale > 0)) ctx.fail("forwardSlipScale must be above 0");
        if (!(out.sidewaysSlipScale > 0)) ctx.fail("sidewaysSlipScale must be above 0");
        if (!(out.sidewaysGrip > 0)) ctx.fail("sidewaysGrip must be above 0");
        if (!(out.brakeExponent > 0)) ctx.fail("brakeExponent must be above 0");
        if (!(out.brakeReference > 0)) ctx.fail("brakeReference must be above 0");
        // Half-open range: 0 and 0.99 pass, 1 fails.
        if (out.loadSensitivity < 0 || out.loadSensitivity >= 1) ctx.fail("loadSensitivity must be from 0 up to below 1");
        // Only the upper end is bounded here, unlike loadSensitivity: -0.5 passes, 1 fails.
        if (out.sidewaysLoadSensitivity >= 1) ctx.fail("sidewaysLoadSensitivity must be below 1");
    }
};

namespace {

void describeBody(Fields<PhysicsBody>& f) {
    f.field("mass", &PhysicsBody::mass_).field("drag", &PhysicsBody::drag_)
        .field("angularDrag", &PhysicsBody::angularDrag_).field("useGravity", &PhysicsBody::useGravity_)
        .field("isKinematic", &PhysicsBody::isKinematic_).field("constraints", &PhysicsBody::constraints_)
        .field("centerOfMass", &PhysicsBody::centerOfMass_).field("wheelModel", &PhysicsBody::wheelModel_);
    // Added by hand because it needs a check after reading. The cast from void* is right only
    // while this list is registered for PhysicsBody itself.
    f.list.push_back({"inertia", [](void* owner, const Json& v, LoadContext& ctx) {
                          auto& in = static_cast<PhysicsBody*>(owner)->inertia_;
                          FieldCodec<OptionalVec3>::read(in, v, ctx);
                          // Single zero components pass: (1, 0, 2) is accepted, (1, -1, 2) is not.
                          // The vector is already stored in the body when this runs.
                          if (in.value.x < 0 || in.value.y < 0 || in.value.z < 0) ctx.fail("inertia must not be negative");
                      }});
}

// The fields shared by the solid collider shapes. It is a template because each component type has
// its own Fields list; pointers to members of the base Collider also work on the derived types.
template <class T>
void describeCollider(Fields<T>& f) {
    f.field("isTrigger", &Collider::isTrigger).field("friction", &Collider::friction)
        .field("bounciness", &Collider::bounciness);
}

void describeBox(Fields<BoxCollider>& f) {
    describeCollider(f);
    f.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

void describeSphere(Fields<SphereCollider>& f) {
    describeCollider(f);
    f.field("center", &SphereCollider::center).field("radius", &SphereCollider::radius);
}

void describeCapsule(Fields<CapsuleCollider>& f) {
    describeCollider(f);
    f.field("center", &CapsuleCollider::center).field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height).field("direction", &CapsuleCollider::direction);
}

void describeMesh(Fields<MeshCollider>& f) {
    describeCollider(f);
    // The name is looked up while the field is read, so the mesh library has to be able to find
    // the mesh by the time a collider naming it is loaded.
    f.list.push_back({"mesh", [](void* owner, const Json& v, LoadContext& ctx) {
                          auto& m = static_cast<MeshCollider*>(owner)->mesh;
                          readAssetName(m, v, ctx);
                          if (!MeshLibrary::instance().find(m)) ctx.fail("no mesh named '" + m + "' in the mesh library");
                      }});
}

// Does not call describeCollider, so the trigger, friction and bounciness keys are not described
// for wheels; grip comes from the two friction curves instead.
void describeWheel(Fields<WheelCollider>& f) {
    f.field("mass", &WheelCollider::mass).field("radius", &WheelCollider::radius)
        .field("wheelDampingRate", &WheelCollider::wheelDampingRate)
        .field("suspensionDistance", &WheelCollider::suspensionDistance).field("center", &WheelCollider::center)
        .field("suspensionSpring", &WheelCollider::suspensionSpring)
        .field("forwardFriction", &WheelCollider::forwardFriction)
        .field("sidewaysFriction", &WheelCollider::sidewaysFriction)
        .field("motorTorque", &WheelCollider::motorTorque).field("brakeTorque", &WheelCollider::brakeTorque)
        .field("steerAngle", &WheelCollider::steerAngle);
}

void describeAgent(Fields<NavMeshAgent>& f) {
    f.field("speed", &NavMeshAgent::speed).field("acceleration", &NavMeshAgent::acceleration)
        .field("angularSpeed", &NavMeshAgent::angularSpeed).field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("radius", &NavMeshAgent::radius).field("height", &NavMeshAgent::height);
}

}  // namespace

// The strings are the type names that data refers to and need not match the class: PhysicsBody is
// registered as "RigidBody". Changing one breaks data that uses it. Must run before such data is
// loaded.
void registerPhysicsComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<PhysicsBody>("RigidBody", describeBody);
    r.add<BoxCollider>("BoxCollider", describeBox);
    r.add<SphereCollider>("SphereCollider", describeSphere);
    r.add<CapsuleCollider>("CapsuleCollider", describeCapsule);
    r.add<MeshCollider>("MeshCollider", describeMesh);
    r.add<WheelCollider>("WheelCollider", describeWheel);
    r.add<NavMeshAgent>("NavMeshAgent", describeAgent);
    r.add<NavigationArea>("NavigationArea", [](Fields<NavigationArea>& f) {
        f.field("walkable", &NavigationArea::walkable).field("margin", &NavigationArea::margin);
    });
}

// Can be called repeatedly: each system is looked up on its own and added only if absent, so one
// the caller installed earlier is kept. When both are absent, physics is added first.
void installPhysicsAndNavigation(EngineLoop& engine) {
    if (!engine.system<PhysicsSystem>()) engine.addSystem(std::make_unique<PhysicsSystem>());
    if (!engine.system<NavigationSystem>()) engine.addSystem(std::make_unique<NavigationSystem>());
}

}  // namespace bc
