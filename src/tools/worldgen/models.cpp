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
const Rgba kPoliceBlue{0.08f, 0.20f, 0.62f, 1};
const Rgba kRed{1, 0.1f, 0.1f, 1};
const Rgba kBlue{0.1f, 0.3f, 1, 1};

Mat metal(Rgba c) { return {c, "metal"}; }
Mat rubber(Rgba c) { return {c, "rubber"}; }
Mat glass(Rgba c) { return {c, "glass"}; }
Mat lamp(Rgba c) { return {c, "lamp"}; }
Mat cloth(Rgba c) { return {c, "cloth"}; }

std::string id(const std::string& prefix, const std::string& name) { return prefix + name; }

// A cylinder stood upright (the mesh's axis is x), for the city's props: hundreds of them are
// in view at once, and an octagon reads as round at their size.
Obj upright(const std::string& name, V3 foot, float height, float across, const Mat& m) {
    return part(name, "cylinder:8", foot + V3{0, height * 0.5f, 0}, {height, across, across}, m, {0, 0, 90});
}
}  // namespace

Obj rider(const std::string& name, bool animated) {
    Obj r(name);
    r.pos({0, 1.0f, 0.5f});
    // Switched on at a crash, when "Blast" throws the rider.
    if (animated) r.comp(animator("rider", false));
    r.child(part(name + "Hips", "box", {0, 0.05f, 0}, {0.34f, 0.18f, 0.3f}, cloth(kJeans)));
    r.child(part(name + "Torso", "box", {0, 0.36f, 0.14f}, {0.38f, 0.52f, 0.24f}, cloth(kJacket), {28, 0, 0}));
    r.child(part(name + "Stripe", "box", {0, 0.38f, 0.02f}, {0.1f, 0.5f, 0.02f}, cloth(kJacketStripe), {28, 0, 0}));
    r.child(part(name + "Helmet", "sphere", {0, 0.74f, 0.34f}, {0.3f, 0.3f, 0.32f}, metal(kDefaultPaint)));
    r.child(part(name + "Visor", "box", {0, 0.74f, 0.48f}, {0.22f, 0.09f, 0.05f}, glass(kVisor)));
    for (int s = -1; s <= 1; s += 2) {
        const float x = 0.2f * static_cast<float>(s);
        const std::string side = s < 0 ? "Left" : "Right";
        r.child(part(name + "Arm" + side, "box", {x, 0.48f, 0.5f}, {0.09f, 0.09f, 0.52f}, cloth(kJacket), {24, 0, 0}));
        r.child(part(name + "Glove" + side, "sphere", {x * 1.6f, 0.27f, 0.78f}, {0.1f, 0.1f, 0.1f}, rubber(kBlack)));
        r.child(part(name + "Thigh" + side, "box", {x * 0.85f, 0.02f, 0.24f}, {0.14f, 0.14f, 0.46f}, cloth(kJeans), {-8, 0, 0}));
        r.child(part(name + "Shin" + side, "box", {x, -0.24f, 0.42f}, {0.12f, 0.46f, 0.12f}, cloth(kJeans), {-15, 0, 0}));
        r.child(part(name + "Boot" + side, "box", {x, -0.48f, 0.48f}, {0.13f, 0.1f, 0.24f}, rubber(kBlack)));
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
    tyre.scale({0.14f, 2 * r, 2 * r}).comp(mesh("cylinder", {rubber(kBlack), metal(kChrome), metal(kDefaultPaint)}));
    wheel.child(tyre);
    wheel.child(part(id(prefix, std::string("Rim") + end), "cylinder", {0, 0, 0}, {0.16f, 1.2f * r, 1.2f * r}, metal(kChrome)));
    // Two spokes across each other show the wheel turning; the brake disc sits on the left.
    wheel.child(part(id(prefix, std::string("Spoke") + end), "box", {0, 0, 0}, {0.05f, 1.6f * r, 0.05f}, metal(kSteel)));
    wheel.child(part(id(prefix, std::string("SpokeCross") + end), "box", {0, 0, 0}, {0.04f, 0.04f, 1.6f * r}, metal(kSteel)));
    wheel.child(part(id(prefix, std::string("Disc") + end), "cylinder", {-0.1f, 0, 0}, {0.02f, 1.46f * r, 1.46f * r}, metal(kChrome)));
    axle.child(wheel);
    // Fork legs or swing arm reach from the axle towards the frame.
    if (front) {
        axle.child(part(id(prefix, "ForkLeft"), "box", {-0.125f, 0.28f, -0.08f}, {0.05f, 0.6f, 0.05f}, metal(kChrome), {-20, 0, 0}));
        axle.child(part(id(prefix, "ForkRight"), "box", {0.125f, 0.28f, -0.08f}, {0.05f, 0.6f, 0.05f}, metal(kChrome), {-20, 0, 0}));
        axle.child(part(id(prefix, "Fender"), "box", {0, 0.36f, -0.02f}, {0.18f, 0.04f, 0.4f}, metal(kBlack)));
    } else {
        axle.child(part(id(prefix, "SwingArm"), "box", {0.125f, 0.07f, 0.3f}, {0.06f, 0.08f, 0.62f}, metal(kSteel)));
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
    // The painted shell, tank and fairing in one: its first material takes the rider's colour.
    // A windscreen tops the fairing; belly panels hide the frame's lower half.
    Obj shell(id(prefix, "BikeBody"));
    shell.pos(at(0, 0.86f, 0.16f)).scale({0.36f, 0.34f, 0.92f}).comp(mesh("box", {metal(kDefaultPaint), metal(kChrome), metal(kBlack)}));
    body.child(shell);
    body.child(part(id(prefix, "Windscreen"), "box", at(0, 1.1f, 0.56f), {0.3f, 0.22f, 0.03f}, glass(kGlass), {-35, 0, 0}));
    body.child(part(id(prefix, "BellyPanel"), "box", at(0, 0.6f, 0.12f), {0.38f, 0.2f, 0.55f}, metal(kDarkGrey)));
    body.child(part(id(prefix, "Frame"), "box", at(0, 0.66f, -0.05f), {0.12f, 0.12f, 1.1f}, metal(kSteel), {-8, 0, 0}));
    body.child(part(id(prefix, "Engine"), "box", at(0, 0.52f, 0.06f), {0.3f, 0.3f, 0.44f}, metal({0.22f, 0.22f, 0.24f, 1})));
    body.child(part(id(prefix, "Seat"), "box", at(0, 1.0f, -0.32f), {0.3f, 0.1f, 0.56f}, rubber(kBlack)));
    body.child(part(id(prefix, "Tail"), "box", at(0, 0.95f, -0.74f), {0.22f, 0.14f, 0.36f}, metal(kDarkGrey)));
    body.child(part(id(prefix, "RearFender"), "box", at(0, 0.8f, -0.7f), {0.2f, 0.04f, 0.4f}, metal(kBlack)));
    body.child(part(id(prefix, "NumberPlate"), "box", at(0, 0.8f, -0.95f), {0.18f, 0.12f, 0.02f}, metal(kWhite), {20, 0, 0}));
    body.child(part(id(prefix, "Exhaust"), "cylinder", at(0.2f, 0.46f, -0.46f), {0.72f, 0.1f, 0.1f}, metal(kChrome), {0, 90, 0}));
    // The handlebar carries the fork and the front wheel, so they turn together.
    const V3 steerAt = at(0, 1.04f, 0.56f);
    Obj steer(id(prefix, "BikeSteer"));
    steer.pos(steerAt);
    steer.child(part(id(prefix, "Handlebar"), "cylinder", {0, 0.06f, -0.06f}, {0.72f, 0.04f, 0.04f}, metal(kBlack)));
    steer.child(part(id(prefix, "Headlamp"), "sphere", {0, -0.08f, 0.12f}, {0.18f, 0.18f, 0.12f}, lamp(kWhite)));
    steer.child(part(id(prefix, "Clocks"), "box", {0, 0.04f, 0.02f}, {0.2f, 0.08f, 0.1f}, metal(kBlack), {-30, 0, 0}));
    for (float x : {-0.3f, 0.3f})
        steer.child(part(id(prefix, x < 0 ? "MirrorLeft" : "MirrorRight"), "box", {x, 0.16f, -0.02f}, {0.1f, 0.06f, 0.03f},
                         metal(kBlack), {0, 0, x < 0 ? 15.0f : -15.0f}));
    Obj front = bikeAxle(prefix, true, withColliders);
    front.pos(V3{0, BikeDims::kAxleHeight, 2 * rear} - steerAt);
    steer.child(front);
    body.child(steer);
    body.child(bikeAxle(prefix, false, withColliders).pos({0, BikeDims::kAxleHeight, 0}));
    if (withRider) body.child(rider(id(prefix, "Rider"), withColliders));
    return body;
}

V3 propSize(const std::string& model) {
    if (model == "lamp") return {0.3f, 6.0f, 0.3f};
    if (model == "bench") return {1.8f, 1.0f, 0.5f};
    if (model == "bin") return {0.56f, 1.0f, 0.56f};
    return {3.6f, 2.6f, 1.7f};  // bus stop
}

PropBox propCollider(const std::string& model) {
    // A bus stop is open to the street: only its back wall, posts and seat stop the bike, which
    // can ride through under the roof.
    if (model == "busstop") return {{0, 1.3f, -0.5f}, {3.6f, 2.6f, 0.7f}};
    const V3 size = propSize(model);
    return {{0, size.y * 0.5f, 0}, size};
}

Obj streetProp(const std::string& name, const std::string& model) {
    Obj o(name);
    const Rgba post{0.22f, 0.24f, 0.26f, 1};
    if (model == "lamp") {
        o.child(upright(name + "Post", {0, 0.02f, 0}, 6.0f, 0.16f, metal(post)));
        o.child(part(name + "Arm", "box", {0, 5.9f, 0.6f}, {0.1f, 0.1f, 1.3f}, metal(post)));
        o.child(Obj(name + "Head").pos({0, 5.8f, 1.2f}).scale({0.35f, 0.12f, 0.6f}).comp(meshGlow("box", lamp({1, 0.95f, 0.8f, 1}), 0.6f)));
    } else if (model == "bench") {
        const Rgba wood{0.55f, 0.36f, 0.2f, 1};
        o.child(part(name + "Seat", "box", {0, 0.45f, 0}, {1.8f, 0.06f, 0.5f}, {wood, "wood"}));
        o.child(part(name + "Back", "box", {0, 0.75f, -0.22f}, {1.8f, 0.45f, 0.06f}, {wood, "wood"}));
        for (float x : {-0.8f, 0.8f})
            o.child(part(name + (x < 0 ? "LegLeft" : "LegRight"), "box", {x, 0.225f, 0}, {0.08f, 0.45f, 0.45f}, metal(post)));
    } else if (model == "bin") {
        o.child(upright(name + "Can", {0, 0, 0}, 0.9f, 0.5f, metal({0.18f, 0.34f, 0.22f, 1})));
        o.child(upright(name + "Lid", {0, 0.88f, 0}, 0.08f, 0.56f, metal(post)));
    } else {
        o.child(part(name + "Roof", "box", {0, 2.5f, 0}, {3.6f, 0.08f, 1.7f}, metal(post)));
        o.child(part(name + "BackPanel", "box", {0, 1.25f, -0.7f}, {3.4f, 2.0f, 0.04f}, glass({0.55f, 0.7f, 0.8f, 0.5f})));
        for (float x : {-1.7f, 1.7f})
            o.child(part(name + (x < 0 ? "PostLeft" : "PostRight"), "box", {x, 1.24f, -0.7f}, {0.08f, 2.48f, 0.08f}, metal(post)));
        o.child(part(name + "Seat", "box", {0, 0.45f, -0.5f}, {2.4f, 0.06f, 0.34f}, metal(post)));
        o.child(Obj(name + "Sign").pos({1.95f, 2.1f, 0.4f}).scale({0.04f, 0.5f, 0.5f})
                    .comp(meshGlow("box", lamp({0.95f, 0.85f, 0.2f, 1}), 0.3f)));
    }
    return o;
}

Obj tree(const std::string& name, float height, float trunk) {
    Obj o(name);
    o.child(upright(name + "Trunk", {0, 0, 0}, height, trunk, {{0.4f, 0.28f, 0.16f, 1}, "bark"}));
    const float crown = 1.2f + height * 0.6f;
    o.child(part(name + "Crown", "sphere:12", {0, height + crown * 0.3f, 0}, {crown, crown * 0.9f, crown},
                 {{0.22f, 0.45f, 0.18f, 1}, "foliage"}));
    return o;
}

namespace {

// A lamp of the light bar: its Light and glowing lens flash in turn with the other lamp's.
Obj beacon(const std::string& name, float x, Rgba c, int phase) {
    Obj b(name);
    b.pos({x, 1.5f, -0.2f}).comp(light(3, c, 18));
    J flash = component("BeaconFlash");
    flash["phase"] = phase;
    b.comp(flash);
    b.child(Obj(name + "Lamp").scale({0.5f, 0.14f, 0.26f}).comp(meshGlow("box", lamp(c), 1)));
    return b;
}

}  // namespace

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
    // White body, a blue stripe along the doors, black bonnet and boot, glass all round the cabin.
    car.child(part("Body", "box", {0, 0.575f, 0}, {1.96f, 0.55f, 4.3f}, metal(kWhite)));
    car.child(part("Stripe", "box", {0, 0.6f, 0}, {2.0f, 0.12f, 2.2f}, metal(kPoliceBlue)));
    car.child(part("Bonnet", "box", {0, 0.88f, 1.45f}, {1.9f, 0.1f, 1.3f}, metal(kBlack)));
    car.child(part("Boot", "box", {0, 0.88f, -1.65f}, {1.9f, 0.1f, 0.9f}, metal(kBlack)));
    car.child(part("Cabin", "box", {0, 1.09f, -0.2f}, {1.78f, 0.57f, 2.2f}, metal(kWhite)));
    car.child(part("Windows", "box", {0, 1.2f, -0.2f}, {1.8f, 0.3f, 1.9f}, glass(kGlass)));
    car.child(part("Windscreen", "box", {0, 1.19f, -0.2f}, {1.7f, 0.3f, 2.22f}, glass(kGlass)));
    car.child(part("BumperFront", "box", {0, 0.38f, 2.17f}, {1.9f, 0.22f, 0.16f}, rubber(kBlack)));
    car.child(part("BumperRear", "box", {0, 0.38f, -2.17f}, {1.9f, 0.22f, 0.16f}, rubber(kBlack)));
    for (float x : {-0.6f, 0.6f}) {
        const std::string side = x < 0 ? "Left" : "Right";
        car.child(Obj("HeadLamp" + side).pos({x, 0.7f, 2.16f}).scale({0.4f, 0.12f, 0.04f})
                      .comp(meshGlow("box", lamp({1, 0.97f, 0.85f, 1}), 0.7f)));
        car.child(Obj("TailLamp" + side).pos({x, 0.7f, -2.16f}).scale({0.4f, 0.12f, 0.04f})
                      .comp(meshGlow("box", lamp({0.8f, 0.05f, 0.05f, 1}), 0.4f)));
    }
    car.child(part("LightBar", "box", {0, 1.4f, -0.2f}, {1.2f, 0.08f, 0.3f}, metal(kBlack)));
    car.child(beacon("BeaconRed", -0.3f, kRed, 0)).child(beacon("BeaconBlue", 0.3f, kBlue, 1));
    // Each wheel rolls as the car drives (the front ones steer too); a dark bar across the
    // chrome hub shows the turn. The tyre (a cylinder along x) is the wheel's radius round.
    const float radius = 0.36f, axle = 1.4f;
    int n = 0;
    for (float x : {-0.85f, 0.85f})
        for (float z : {-axle, axle}) {
            const std::string w = "Wheel" + std::to_string(n++);
            J roll = component("RollWheel");
            roll["radius"] = num(radius);
            roll["maxSteer"] = z > 0 ? 25 : 0;
            roll["wheelBase"] = num(2 * axle);
            Obj wheel(w);
            wheel.pos({x, radius, z}).comp(roll);
            wheel.child(part(w + "Tyre", "cylinder", {}, {0.28f, 2 * radius, 2 * radius}, rubber(kBlack)));
            wheel.child(part(w + "Hub", "cylinder", {}, {0.32f, radius, radius}, metal(kChrome)));
            wheel.child(part(w + "Spoke", "box", {}, {0.34f, 0.06f, 0.9f * radius}, metal(kDarkGrey)));
            car.child(wheel);
        }
    return car.json();
}

J checkpointGateTemplate() {
    Obj gate("CheckpointGate");
    gate.tag("Target");
    // The volume spans the street, so a bike riding along it passes through; an arch stands
    // over it, its posts on the pavements by the kerbs. The volume stands a little above the
    // road and short of the facades, so that none of its faces lies on theirs.
    const float along = City::kGateAlong, across = City::kGateAcross, high = City::kGateHeight;
    gate.comp(boxCollider({0, high * 0.5f + 0.06f, 0}, {along, high, across - 0.2f}, true));
    gate.comp(component("GateOutline"));  // the volume glows
    const Mat post = metal({0.95f, 0.8f, 0.1f, 1});
    const float postAt = City::kStreet * 0.5f + 0.6f;
    gate.child(part("PostNear", "box", {0, 3.44f, -postAt}, {0.5f, 7.12f, 0.5f}, post));
    gate.child(part("PostFar", "box", {0, 3.44f, postAt}, {0.5f, 7.12f, 0.5f}, post));
    gate.child(Obj("Banner").pos({0, 7.2f, 0}).scale({0.4f, 1.0f, 2 * postAt + 1.3f}).comp(meshGlow("box", post, 0.6f)));
    gate.child(Obj("Marker").pos({0, 0.03f, 0}).scale({along, 0.04f, City::kStreet - 0.2f})
                   .comp(meshGlow("box", lamp({0.2f, 0.95f, 0.35f, 0.45f}), 0.8f)));
    gate.child(Obj("GateLight").pos({0, 6, 0}).comp(light(2, {0.4f, 1, 0.5f, 1}, 16)));
    return gate.json();
}

}  // namespace worldgen
