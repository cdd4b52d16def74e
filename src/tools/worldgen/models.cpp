#include "tools/worldgen/models.h"

#include "tools/worldgen/city.h"

namespace worldgen {

namespace {
const Rgba kSteel{0.35f, 0.36f, 0.38f, 1};
const Rgba kJacket{0.10f, 0.10f, 0.12f, 1};
const Rgba kJacketStripe{0.75f, 0.08f, 0.06f, 1};
const Rgba kJeans{0.16f, 0.20f, 0.32f, 1};
const Rgba kVisor{0.05f, 0.08f, 0.12f, 1};
const Rgba kWhite{0.92f, 0.93f, 0.95f, 1};
const Rgba kGlass{0.10f, 0.16f, 0.26f, 1};

std::string id(const std::string& prefix, const std::string& name) { return prefix + name; }
}  // namespace

Obj rider(const std::string& name, bool animated) {
    Obj r(name);
    r.pos({0, 1.0f, 0.5f});
    // Switched on at a crash, when "Blast" throws the rider.
    if (animated) r.comp(animator("rider", false));
    r.child(part(name + "Hips", "box", {0, 0.04f, 0}, {0.34f, 0.18f, 0.3f}, kJeans));
    r.child(part(name + "Torso", "box", {0, 0.36f, 0.14f}, {0.38f, 0.52f, 0.24f}, kJacket, {28, 0, 0}));
    r.child(part(name + "Stripe", "box", {0, 0.38f, 0.02f}, {0.1f, 0.5f, 0.02f}, kJacketStripe, {28, 0, 0}));
    r.child(part(name + "Helmet", "sphere", {0, 0.74f, 0.34f}, {0.3f, 0.3f, 0.32f}, kDefaultPaint));
    r.child(part(name + "Visor", "box", {0, 0.74f, 0.48f}, {0.22f, 0.09f, 0.05f}, kVisor));
    for (int s = -1; s <= 1; s += 2) {
        const float x = 0.2f * static_cast<float>(s);
        const std::string side = s < 0 ? "Left" : "Right";
        r.child(part(name + "Arm" + side, "box", {x, 0.48f, 0.5f}, {0.09f, 0.09f, 0.52f}, kJacket, {24, 0, 0}));
        r.child(part(name + "Glove" + side, "sphere", {x * 1.6f, 0.27f, 0.78f}, {0.1f, 0.1f, 0.1f}, kBlack));
        r.child(part(name + "Thigh" + side, "box", {x * 0.85f, 0.02f, 0.24f}, {0.14f, 0.14f, 0.46f}, kJeans, {-8, 0, 0}));
        r.child(part(name + "Shin" + side, "box", {x, -0.24f, 0.42f}, {0.12f, 0.46f, 0.12f}, kJeans, {-15, 0, 0}));
        r.child(part(name + "Boot" + side, "box", {x, -0.48f, 0.48f}, {0.12f, 0.1f, 0.24f}, kBlack));
    }
    return r;
}

namespace {

// An axle with its wheel, placed by the caller.
Obj bikeAxle(const std::string& prefix, bool front, bool withCollider) {
    const char* end = front ? "Front" : "Back";
    const float r = BikeDims::kWheelRadius;
    Obj axle(id(prefix, std::string("Axle") + end));
    Obj wheel(id(prefix, std::string("Wheel") + end));
    // Only a wrecked bike rolls on this collider; the drive step switches it.
    if (withCollider) wheel.comp(sphereCollider({0, 0, 0}, r, false));
    // The third material is the painted rim stripe.
    Obj tyre(id(prefix, front ? "TyreFront" : "TyreRear"));
    tyre.scale({0.14f, 2 * r, 2 * r}).comp(mesh("cylinder", {kBlack, kChrome, kDefaultPaint}));
    wheel.child(tyre);
    wheel.child(part(id(prefix, std::string("Rim") + end), "cylinder", {0, 0, 0}, {0.16f, 1.2f * r, 1.2f * r}, kChrome));
    // Spokes show the wheel turning.
    wheel.child(part(id(prefix, std::string("Spoke") + end), "box", {0, 0, 0}, {0.05f, 1.6f * r, 0.05f}, kSteel));
    axle.child(wheel);
    // Fork legs or swing arm reach from the axle towards the frame.
    if (front) {
        axle.child(part(id(prefix, "ForkLeft"), "box", {-0.1f, 0.28f, -0.08f}, {0.05f, 0.6f, 0.05f}, kChrome, {-20, 0, 0}));
        axle.child(part(id(prefix, "ForkRight"), "box", {0.1f, 0.28f, -0.08f}, {0.05f, 0.6f, 0.05f}, kChrome, {-20, 0, 0}));
    } else {
        axle.child(part(id(prefix, "SwingArm"), "box", {0.1f, 0.06f, 0.3f}, {0.06f, 0.08f, 0.62f}, kSteel));
    }
    return axle;
}

}  // namespace

Obj bikeMainBody(const std::string& prefix, bool withRider, bool withColliders) {
    // Its origin is the rear axle, so a wheelie lifts the front about the rear wheel.
    const float rear = 0.5f * BikeDims::kWheelBase;
    Obj body(id(prefix, "MainBody"));
    body.pos({0, 0, -rear});
    if (withColliders) body.comp(animator("bike", true));
    auto at = [rear](float x, float y, float z) { return V3{x, y, z + rear}; };
    // The painted shell: tank and fairing in one, its first material takes the colour.
    Obj shell(id(prefix, "BikeBody"));
    shell.pos(at(0, 0.86f, 0.16f)).scale({0.36f, 0.34f, 0.92f}).comp(mesh("box", {kDefaultPaint, kChrome, kBlack}));
    body.child(shell);
    body.child(part(id(prefix, "Frame"), "box", at(0, 0.66f, -0.05f), {0.14f, 0.12f, 1.1f}, kSteel, {-8, 0, 0}));
    body.child(part(id(prefix, "Engine"), "box", at(0, 0.52f, 0.06f), {0.3f, 0.3f, 0.44f}, {0.22f, 0.22f, 0.24f, 1}));
    body.child(part(id(prefix, "Seat"), "box", at(0, 1.0f, -0.32f), {0.3f, 0.1f, 0.56f}, kBlack));
    body.child(part(id(prefix, "Tail"), "box", at(0, 0.94f, -0.72f), {0.22f, 0.14f, 0.34f}, kDefaultPaint));
    body.child(part(id(prefix, "Exhaust"), "cylinder", at(0.2f, 0.46f, -0.46f), {0.72f, 0.1f, 0.1f}, kChrome, {0, 90, 0}));
    body.child(part(id(prefix, "Fender"), "box", at(0, 0.78f, 0.74f), {0.18f, 0.04f, 0.34f}, kBlack));
    // The handlebar carries the fork and the front wheel, so they turn together.
    const V3 steerAt = at(0, 1.04f, 0.56f);
    Obj steer(id(prefix, "BikeSteer"));
    steer.pos(steerAt);
    steer.child(part(id(prefix, "Handlebar"), "cylinder", {0, 0.06f, -0.06f}, {0.72f, 0.04f, 0.04f}, kBlack));
    steer.child(part(id(prefix, "Headlamp"), "sphere", {0, -0.08f, 0.12f}, {0.18f, 0.18f, 0.12f}, kWhite));
    steer.child(part(id(prefix, "Clocks"), "box", {0, 0.04f, 0.02f}, {0.2f, 0.08f, 0.1f}, kBlack, {-30, 0, 0}));
    Obj front = bikeAxle(prefix, true, withColliders);
    front.pos(V3{0, BikeDims::kAxleHeight, 2 * rear} - steerAt);
    steer.child(front);
    body.child(steer);
    body.child(bikeAxle(prefix, false, withColliders).pos({0, BikeDims::kAxleHeight, 0}));
    if (withRider) body.child(rider(id(prefix, "Rider"), withColliders));
    return body;
}

J policeCarTemplate() {
    Obj car("PoliceCar");
    car.tag("Finish");
    car.comp(boxCollider({0, 0.8f, 0}, {2.0f, 1.6f, 4.4f}));
    J agent = component("NavMeshAgent");
    agent["speed"] = 25;
    agent["acceleration"] = 3;  // m/s^2: a heavy car, 0 to 25 m/s in 8 s, slow out of corners
    agent["angularSpeed"] = 360;
    agent["stoppingDistance"] = 0;
    agent["radius"] = num(1.2f);
    agent["height"] = num(1.6f);
    car.comp(agent);
    car.comp(audio("siren", "siren", 0.8f, true, false, 1));
    car.child(part("Chassis", "box", {0, 0.5f, 0}, {2.0f, 0.56f, 4.4f}, kBlack));
    car.child(part("Doors", "box", {0, 0.72f, -0.1f}, {2.02f, 0.3f, 2.4f}, kWhite));
    car.child(part("Bonnet", "box", {0, 0.86f, 1.45f}, {1.9f, 0.16f, 1.4f}, kWhite));
    car.child(part("Boot", "box", {0, 0.86f, -1.6f}, {1.9f, 0.16f, 1.1f}, kWhite));
    car.child(part("Cabin", "box", {0, 1.2f, -0.2f}, {1.8f, 0.56f, 2.1f}, kWhite));
    car.child(part("Windows", "box", {0, 1.24f, -0.2f}, {1.84f, 0.34f, 1.9f}, kGlass));
    Obj red("BeaconRed");
    red.pos({-0.32f, 1.56f, -0.2f}).comp(light(3, {1, 0.1f, 0.1f, 1}, 18));
    red.child(Obj("BeaconRedLamp").scale({0.5f, 0.14f, 0.3f}).comp(meshGlow("box", {1, 0.1f, 0.1f, 1}, 1)));
    Obj blue("BeaconBlue");
    blue.pos({0.32f, 1.56f, -0.2f}).comp(light(3, {0.1f, 0.3f, 1, 1}, 18));
    blue.child(Obj("BeaconBlueLamp").scale({0.5f, 0.14f, 0.3f}).comp(meshGlow("box", {0.1f, 0.3f, 1, 1}, 1)));
    car.child(red).child(blue);
    int n = 0;
    for (float x : {-0.95f, 0.95f})
        for (float z : {-1.4f, 1.4f})
            car.child(part("Wheel" + std::to_string(n++), "cylinder", {x, 0.36f, z}, {0.28f, 0.72f, 0.72f}, kBlack));
    return car.json();
}

J checkpointGateTemplate() {
    Obj gate("CheckpointGate");
    gate.tag("Target");
    // The volume spans the street, so a bike riding along it passes through; an arch stands over it.
    const float along = City::kGateAlong, across = City::kGateAcross, high = City::kGateHeight;
    gate.comp(boxCollider({0, high * 0.5f, 0}, {along, high, across}, true));
    gate.comp(component("GateOutline"));  // the volume glows
    const Rgba post{0.95f, 0.8f, 0.1f, 1};
    gate.child(part("PostNear", "box", {0, 3.5f, -across * 0.5f - 0.4f}, {0.5f, 7, 0.5f}, post));
    gate.child(part("PostFar", "box", {0, 3.5f, across * 0.5f + 0.4f}, {0.5f, 7, 0.5f}, post));
    gate.child(Obj("Banner").pos({0, 7.2f, 0}).scale({0.4f, 1.0f, across + 1.3f}).comp(meshGlow("box", post, 0.6f)));
    gate.child(Obj("Marker").pos({0, 0.03f, 0}).scale({along, 0.04f, City::kStreet}).comp(meshGlow("box", {0.2f, 0.95f, 0.35f, 0.45f}, 0.8f)));
    gate.child(Obj("GateLight").pos({0, 6, 0}).comp(light(2, {0.4f, 1, 0.5f, 1}, 16)));
    return gate.json();
}

}  // namespace worldgen
