// The "Game Play" scene: the city, the bike with its mission controller, the police, the
// cameras and the play panels.
#include <optional>
#include <string>

#include "tools/worldgen/models.h"
#include "tools/worldgen/scenes.h"

namespace worldgen {

namespace {

const Rgba kPanel{0.05f, 0.06f, 0.09f, 0.88f};
// The way-finding colours: the bike, the next checkpoint (as its gate glows), the police.
const Rgba kBikeMark{1, 0.85f, 0.1f, 1};
const Rgba kGateMark{0.2f, 1, 0.45f, 1};
const Rgba kPoliceMark{1, 0.2f, 0.25f, 1};
// The way to the next checkpoint on the map: apart from all three and from the river's blue.
const Rgba kRouteLine{0.2f, 0.9f, 1, 1};
// The map shows light streets between dark blocks, its buildings muted towards one slate so
// that none reads as water or as a mark.
const Rgba kMapStreet{0.6f, 0.62f, 0.66f, 1};
const Rgba kMapBlock{0.15f, 0.16f, 0.19f, 1};
const Rgba kMapBuilding{0.27f, 0.29f, 0.33f, 1};

J mapMarker(const std::string& shape, Rgba c, float size, bool rotates, bool pinned, int layer, bool enabled = true) {
    J m = component("MapMarker");
    m["shape"] = shape;
    m["color"] = color(c);
    m["size"] = num(size);
    m["rotates"] = rotates;
    m["pinned"] = pinned;
    m["layer"] = layer;
    if (!enabled) m["enabled"] = false;
    return m;
}

// Routes and the police pass street furniture, roadworks and water with room to spare.
J keepClear(float margin) {
    J area = component("NavigationArea");
    area["walkable"] = false;
    area["margin"] = num(margin);
    return area;
}

// A city piece. Boxes are one scaled object (colliders and meshes both take the object's
// scale); water and slow-motion zones keep their volume unscaled and draw a thin surface;
// trees and props stand on their foot with colliders of their own.
Obj cityPiece(const Piece& p) {
    Obj o(p.name);
    o.tag(tagOf(p.kind)).pos(p.center).rot({0, p.yaw, 0});
    const Mat m{p.color, p.surface};
    switch (p.kind) {
        case Kind::Ramp: {
            J c = component("MeshCollider");
            c["mesh"] = "ramp";
            o.scale(p.size).comp(c).comp(mesh("ramp", {m}));
            return o;
        }
        case Kind::Tree: {
            Obj t = tree(p.name, p.size.y, p.size.x);
            t.tag(tagOf(p.kind)).pos(p.center);
            J c = component("CapsuleCollider");
            c["center"] = vec({0, p.size.y * 0.5f, 0});
            c["radius"] = num(p.size.x * 0.5f);
            c["height"] = num(p.size.y);
            t.comp(c);
            if (p.margin > 0) t.comp(keepClear(p.margin));
            return t;
        }
        case Kind::Prop: {
            Obj t = streetProp(p.name, p.model);
            t.tag(tagOf(p.kind)).pos(p.center).rot({0, p.yaw, 0});
            const PropBox hit = propCollider(p.model);
            t.comp(boxCollider(hit.center, hit.size)).comp(keepClear(p.margin));
            return t;
        }
        case Kind::Slide:
            o.comp(boxCollider({0, 0, 0}, p.size, true));
            // The glow stops short of the volume's sides, off the faces of walls beside it.
            o.child(Obj("Glow").pos({0, 0.04f - p.center.y, 0}).scale({p.size.x - 0.1f, 0.04f, p.size.z - 0.1f})
                        .comp(meshGlow("box", m, 0.7f)));
            return o;
        case Kind::Water:
            // Felt as a volume a metre deep, drawn as a surface just above the ground and a
            // little short of the volume's ends, clear of the banks' faces.
            o.comp(boxCollider({0, 0, 0}, p.size));
            if (p.margin > 0) o.comp(keepClear(p.margin));
            o.child(Obj("Surface").pos({0, 0.06f - p.center.y, 0}).scale({p.size.x - 0.04f, 0.02f, p.size.z - 0.04f})
                        .comp(mesh("box", {m}, false)));
            return o;
        case Kind::Roof:
        case Kind::Decal:
            // Drawn only: a roof is out of reach, a road mark is flat.
            o.scale(p.size).comp(mesh(p.model.empty() ? "box" : p.model, {m}, p.kind == Kind::Roof));
            return o;
        case Kind::Slab:
            o.scale(p.size).comp(component("BoxCollider")).comp(mesh("box", {m}, false));
            return o;
        case Kind::Hazard:
            o.scale(p.size).comp(component("BoxCollider")).comp(mesh("box", {m}));
            if (p.margin > 0) o.comp(keepClear(p.margin));
            return o;
        default:
            o.scale(p.size).comp(component("BoxCollider")).comp(mesh("box", {m}, p.kind == Kind::Building));
            return o;
    }
}

// A piece's colour on the map where it is not its own: streets, pavements and buildings.
std::optional<Rgba> mapColorOf(const Piece& p) {
    const auto mix = [](Rgba a, Rgba b, float t) { return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1}; };
    switch (p.kind) {
        case Kind::Ground: return kMapStreet;
        case Kind::Slab: return kMapBlock;
        case Kind::Building: return mix(p.color, kMapBuilding, 0.75f);
        default: return std::nullopt;
    }
}

Obj cityRoot(const City& city) {
    Obj root("City");
    for (const Piece& p : city.pieces) {
        Obj o = cityPiece(p);
        if (const std::optional<Rgba> c = mapColorOf(p)) {
            J look = component("MapColor");
            look["color"] = color(*c);
            o.comp(look);
        }
        root.child(o);
    }
    for (std::size_t i = 0; i < city.checkpoints.size(); ++i) {
        const Checkpoint& cp = city.checkpoints[i];
        Obj gate("Checkpoint" + std::to_string(i));
        // Held inactive: the mission controller wakes the level's own checkpoints.
        gate.templ("CheckpointGate").active(false).pos(cp.position).rot({0, cp.yaw, 0});
        // Shown on the next checkpoint alone, by the play screen's readout.
        gate.comp(mapMarker("square", kGateMark, 16, false, true, 1, false));
        J beacon = component("Beacon");
        beacon["height"] = 140;
        beacon["radius"] = 4;
        beacon["color"] = color({kGateMark.r, kGateMark.g, kGateMark.b, 0.45f});
        beacon["enabled"] = false;
        gate.comp(beacon);
        root.child(gate);
    }
    return root;
}

J hitGround(const std::string& tag, bool dusty, Rgba c) {
    return J{{"tag", tag}, {"grounded", dusty}, {"brakeSound", "skid"}, {"groundSound", "ground"}, {"brakeColor", color(c)}};
}

Obj sound(const std::string& name, const std::string& clip, const std::string& group, float volume, bool loop,
          bool play = false) {
    Obj o(name);
    o.comp(audio(clip, group, volume, loop, play, 0));
    return o;
}

Obj bike(const City& city) {
    Obj b("Bike");
    // Everything of the bike hangs below its root, which rides at the body's middle.
    const float lift = BikeDims::kRootHeight;
    b.tag("Player").pos(city.start.position + V3{0, 0.05f + lift, 0}).rot({0, city.start.yaw, 0});
    J body = component("RigidBody");
    // Heavy enough that the push down while airborne still lets it fly off a ramp. About its
    // up axis heavy enough that the ground drag on its turning (angular drag) holds a rear that
    // steps out, light enough that the front tyre still turns it briskly.
    body["mass"] = 1500;
    body["angularDrag"] = 10;
    body["inertia"] = J::array({400, 200, 150});
    // Drive strong enough for top gear, brakes just short of locking the front under the
    // weight it takes when stopping, springs preloaded for the mass. The idle brake of a
    // closed throttle drags gently (the brake's bite grows with the square of the torque asked)
    // instead of stopping the bike at 0.6 g and locking its light rear. Grip per newton is
    // much higher at light loads, so that the rear, unloaded by the front tyre's scrub in a hard
    // turn or a slide, still holds against the loaded front. A drive within the rear tyre's grip rolls the wheel instead of
    // spinning it; the tread takes larger slips to reach its peak, the sideways one near the
    // steer angles of town speeds. Sideways the grip hardly falls with the load, so that
    // the front, light under full throttle, still turns the bike into a side street, and the
    // rear, light under the brakes, does not step out.
    body["wheelModel"] = J{{"torqueUnit", num(0.7f)}, {"brakeTorqueUnit", num(0.44f)}, {"brakeExponent", 2},
                           {"brakeReference", 8000}, {"inertiaFactor", num(0.01f)}, {"springPreload", num(0.2f)},
                           {"loadSensitivity", num(0.65f)}, {"referenceLoad", 15000}, {"rollingBrake", true},
                           {"rollingDrive", true}, {"forwardSlipScale", num(0.7f)}, {"sidewaysSlipScale", num(0.6f)},
                           {"sidewaysLoadSensitivity", num(0.95f)}, {"sidewaysGrip", num(1.2f)}};
    b.comp(body);
    // Smooth, so that a glancing hit on a wall or a kerb stone slides the bike along it instead
    // of holding it there, the throttle pressing it into the wall.
    J frame = boxCollider({0, 0.82f - lift, 0}, {0.5f, 0.8f, 1.9f});
    frame["friction"] = num(0.1f);
    b.comp(frame);

    J bc = component("BikeControl");
    bc["controlMode"] = 1;
    bc["activeControl"] = true;
    bc["inputRig"] = refTo("TouchControls");
    bc["brakeBtn"] = refTo("BrakeButton");
    bc["bikeWheels"] = J{{"wheels", J{{"wheelFront", refTo("WheelFront")}, {"wheelBack", refTo("WheelBack")},
                                       {"AxleFront", refTo("AxleFront")}, {"AxleBack", refTo("AxleBack")}}},
                         {"setting", J{{"Radius", num(BikeDims::kWheelRadius)}, {"Weight", 1000}, {"Distance", num(0.2f)}}}};
    bc["bikeLights"] = J{{"brakeLights", J::array({refTo("BrakeLight")})}};
    bc["bikeSounds"] = J{{"IdleEngine", refTo("EngineIdle")}, {"LowEngine", refTo("EngineLow")}, {"HighEngine", refTo("EngineHigh")},
                         {"lowCrash", refTo("HitSound")}, {"nitro", refTo("NitroSound")}, {"switchGear", refTo("GearSound")}};
    bc["bikeParticles"] = J{{"brakeParticlePrefab", refTo("WheelEffect")}, {"shiftParticle1", refTo("ExhaustLeft")},
                            {"shiftParticle2", refTo("ExhaustRight")}};
    J setting;
    setting["hitGround"] = J::array({hitGround("street", false, {0.55f, 0.55f, 0.55f, 0.8f}),
                                     hitGround("dust", true, {0.62f, 0.5f, 0.33f, 0.9f})});
    setting["bikerMan"] = refTo("Rider");
    setting["cameraSwitchView"] = J::array({refTo("ViewpointLow"), refTo("ViewpointHigh"), refTo("ViewpointSide")});
    setting["MainBody"] = refTo("MainBody");
    setting["bikeSteer"] = refTo("BikeSteer");
    bc["bikeSetting"] = setting;
    b.comp(bc);

    J mp = component("MovePlayer");
    mp["crashSound"] = refTo("CrashSound");
    J targets = J::array();
    for (int i = 0; i < 10; ++i) targets.push_back(refTo("Checkpoint" + std::to_string(i)));
    mp["targets"] = targets;
    mp["models"] = J::array({refTo("Rider"), refTo("MainBody")});
    J police = J::array();
    for (std::size_t i = 0; i < city.police.size(); ++i) police.push_back(refTo("Police" + std::to_string(i + 1)));
    mp["police"] = police;
    mp["gamePlayPanel"] = refTo("GamePlayPanel");
    mp["gameOverPanel"] = refTo("GameOverPanel");
    mp["levelCompPanel"] = refTo("LevelCompletePanel");
    mp["explosion"] = refTo("Explosion");
    mp["expCamera"] = refTo("CrashCamera");
    mp["mainCamera"] = refTo("MainCamera");
    mp["arrow"] = refTo("Arrow");
    mp["player"] = refTo("Rider");
    mp["loading"] = refTo("LoadingCover");
    b.comp(mp);

    J anim = component("BikerAnimation");
    anim["bike"] = refTo("Bike");
    anim["rider"] = refTo("Rider");
    b.comp(anim);
    b.comp(component("WheelSkidmarks"));
    J hud = component("MissionHud");
    hud["levelText"] = refTo("LevelText");
    hud["checkpointText"] = refTo("CheckpointText");
    hud["distanceText"] = refTo("DistanceText");
    hud["timeText"] = refTo("TimeText");
    b.comp(hud);
    b.comp(mapMarker("arrow", kBikeMark, 18, true, false, 3));
    J route = component("MapRoute");
    route["color"] = color(kRouteLine);
    route["width"] = num(5);
    b.comp(route);

    // The look. The rider's and the body's animators play the crash ("Blast").
    b.child(bikeMainBody("", true, true).pos({0, -lift, -0.5f * BikeDims::kWheelBase}));

    Obj brake("BrakeLight");
    brake.pos({0, 0.92f - lift, -0.92f}).comp(light(0, {1, 0.05f, 0.05f, 1}, 6));
    brake.child(Obj("BrakeLamp").scale({0.16f, 0.06f, 0.04f}).comp(meshGlow("box", {{0.9f, 0.05f, 0.05f, 1}, "lamp"}, 0.5f)));
    b.child(brake);
    b.child(Obj("HeadLight").pos({0, 0.98f - lift, 0.75f}).comp(light(2, {1, 0.96f, 0.85f, 1}, 30)));

    b.child(sound("EngineIdle", "engine_idle", "engine", 0.5f, true, true));
    b.child(sound("EngineLow", "engine_low", "engine", 0, true, true));
    b.child(sound("EngineHigh", "engine_high", "engine", 0, true, true));
    b.child(sound("HitSound", "crash", "effects", 0.6f, false));
    b.child(sound("NitroSound", "nitro", "effects", 0, true));
    b.child(sound("GearSound", "gear_switch", "effects", 0.7f, false));
    b.child(sound("CrashSound", "explosion", "effects", 1, false));

    for (int s = -1; s <= 1; s += 2) {
        Obj ex(s < 0 ? "ExhaustLeft" : "ExhaustRight");
        ex.pos({0.2f * static_cast<float>(s), 0.46f - lift, -0.85f})
            .comp(particles("exhaust", true, 0, {0.5f, 0.7f, 1, 0.8f}, 0.25f, 0.4f, 2));
        b.child(ex);
    }
    // Copied onto each wheel at its first ground contact.
    b.child(Obj("WheelEffect").comp(particles("dust", false, 40, {0.6f, 0.6f, 0.6f, 0.8f}, 0.4f, 0.8f, 1.5f)));

    // The kit's camera sits on these for views 1 to 3.
    // Low behind the rear wheel, looking a little up at the rider.
    b.child(Obj("ViewpointLow").pos({0, 0.75f - lift, -3.2f}).rot({-6, 0, 0}));
    b.child(Obj("ViewpointHigh").pos({0, 9 - lift, -12}).rot({30, 0, 0}));
    b.child(Obj("ViewpointSide").pos({-4.5f, 1.4f - lift, 0.6f}).rot({5, 80, 0}));

    // Points at the checkpoint to reach next; the play screen's pointer draws it, flat on the
    // screen, so it reads at every angle.
    b.child(Obj("Arrow").pos({0, 2.5f - lift, 0.6f}));

    Obj boom("Explosion");
    boom.active(false).pos({0, 0.8f - lift, 0});
    boom.comp(particles("explosion", true, 300, {1, 0.55f, 0.1f, 1}, 1.4f, 1.2f, 9));
    boom.comp(light(8, {1, 0.6f, 0.2f, 1}, 25));
    b.child(boom);
    return b;
}

Obj police(const City& city, std::size_t i) {
    const Spawn& s = city.police[i];
    const std::string name = "Police" + std::to_string(i + 1);
    Obj car(name);
    car.templ("PoliceCar").pos(s.position).rot({0, s.yaw, 0});
    J fp = component("FollowPlayer");
    fp["player"] = refTo("Bike");
    fp["policeSiren"] = refTo(name);
    car.comp(fp);
    car.comp(mapMarker("dot", kPoliceMark, 13, false, false, 2));
    return car;
}

Obj cameraView(const std::string& name, int view, bool on) {
    Obj v(name);
    v.active(on);
    J cam = component("Camera");
    cam["fieldOfView"] = 62;
    cam["farClip"] = 900;
    v.comp(cam);
    J follow = component("BikeCamera");
    follow["bike"] = refTo("Bike");
    follow["view"] = view;
    follow["height"] = num(2.2f - BikeDims::kRootHeight);  // above the bike's root
    v.comp(follow);
    return v;
}

Obj cameras() {
    Obj rig("MainCamera");
    rig.child(cameraView("View0", 0, true));
    rig.child(cameraView("View1", 1, false));
    rig.child(cameraView("View2", 2, false));
    rig.child(cameraView("View3", 3, false));
    return rig;
}

Obj crashCamera() {
    Obj c("CrashCamera");
    c.active(false);
    J cam = component("Camera");
    cam["fieldOfView"] = 55;
    cam["depth"] = 5;
    c.comp(cam);
    J follow = component("BikeCamera");
    follow["bike"] = refTo("Bike");
    follow["distance"] = 11;
    follow["height"] = num(5 - BikeDims::kRootHeight);
    follow["followSpeed"] = 2;
    c.comp(follow);
    return c;
}

J gpm(const std::string& op) { return call("GamePlayManager", "GamePlayManager", op); }

Obj panel(const std::string& name, const std::string& title, bool active) {
    Obj p(name);
    p.active(active).comp(uiPanel({0, 0, 560, 420}, kPanel, 10));
    p.child(Obj(name + "Title").comp(uiText({0, -150, 520, 60}, title, 2.0f, {1, 0.85f, 0.3f, 1}, 11)));
    return p;
}

Obj ui() {
    Obj canvas("Canvas");
    Obj hud("GamePlayPanel");
    hud.comp(uiPanel({0, 0, 1280, 720, "stretch"}, {0, 0, 0, 0}, 0));
    hud.child(button("PauseButton", {60, 50, 90, 60, "top-right"}, "II",
                     J::array({gpm("onPause"), show("PausePanel", true), show("GamePlayPanel", false)})));
    hud.child(button("ViewButton", {260, 50, 90, 60, "top-right"}, "VIEW", J::array({gpm("onChangeCamera")})));
    hud.child(Obj("Hint").comp(uiText({0, 30, 460, 40, "top"}, "Follow the arrow - lose the police!", 0.9f)));
    // Way-finding: the map in the top-left corner, below the ad banner, with the level's readout
    // under it; the arrow to the next checkpoint and its distance at the top.
    J map = uiPanel({140, 185, 240, 240, "top-left"}, {0.07f, 0.08f, 0.1f, 0.8f}, 1);
    map["type"] = "UIMinimap";
    map["world"] = refTo("City");
    map["follow"] = refTo("Bike");
    map["range"] = 150;
    map["turnsWithView"] = true;
    hud.child(Obj("Minimap").comp(map));
    const Rgba readout{0.95f, 0.97f, 1, 1};
    hud.child(Obj("LevelText").comp(uiText({140, 326, 240, 30, "top-left"}, "", 0.8f, {1, 0.85f, 0.3f, 1})));
    hud.child(Obj("CheckpointText").comp(uiText({140, 354, 240, 30, "top-left"}, "", 0.75f, readout)));
    hud.child(Obj("TimeText").comp(uiText({140, 382, 240, 30, "top-left"}, "", 0.75f, readout)));
    J pointer = uiPanel({0, 108, 96, 96, "top"}, kGateMark, 1);
    pointer["type"] = "UIPointer";
    pointer["direction"] = refTo("Arrow");
    hud.child(Obj("Pointer").comp(pointer));
    hud.child(Obj("DistanceText").comp(uiText({0, 174, 220, 36, "top"}, "", 1.1f, readout)));
    // The kit's hand-brake control shows while this is active (it hides while reversing).
    hud.child(Obj("BrakeButton").comp(uiPanel({170, 240, 140, 80, "bottom-left"}, {0, 0, 0, 0}, 0)));
    canvas.child(hud);

    Obj pause = panel("PausePanel", "PAUSED", false);
    pause.child(backButton("ResumeButton", {0, -65, 320, 60}, "RESUME",
                       J::array({gpm("onResume"), show("PausePanel", false), show("GamePlayPanel", true)}), kAccent));
    pause.child(button("PauseRestartButton", {0, 5, 320, 60}, "RESTART", J::array({gpm("onRestart")})));
    pause.child(button("PauseSettingsButton", {0, 75, 320, 60}, "SETTINGS", J::array({gpm("onSettings")})));
    pause.child(button("PauseMenuButton", {0, 145, 320, 60}, "MAIN MENU", J::array({gpm("onMainMenu")})));
    canvas.child(pause);

    Obj over = panel("GameOverPanel", "BUSTED!", false);
    over.child(button("OverRestartButton", {0, -40, 320, 64}, "TRY AGAIN", J::array({gpm("onRestart")}), kAccent));
    over.child(button("OverMenuButton", {0, 40, 320, 64}, "MAIN MENU", J::array({gpm("onMainMenu")})));
    // Watching a whole video skips the level, which unlocks the next one as finishing it would.
    Obj watch("WatchVideoButton");
    watch.comp(uiButton({0, 120, 420, 64}, "WATCH A VIDEO TO SKIP THIS LEVEL", J::array(), {0.1f, 0.45f, 0.2f, 0.95f}));
    J wv = component("WatchVideo");
    wv["WatchVideoButton"] = refTo("WatchVideoButton");
    wv["RewadFunction"] = J::array({call("Bike", "MovePlayer", "onSkipLevel"), gpm("onNextLevel")});
    watch.comp(wv);
    over.child(watch);
    canvas.child(over);

    Obj done = panel("LevelCompletePanel", "LEVEL COMPLETE", false);
    done.child(button("NextLevelButton", {0, -40, 320, 64}, "NEXT LEVEL", J::array({gpm("onNextLevel")}), kAccent));
    done.child(button("DoneRestartButton", {0, 40, 320, 64}, "PLAY AGAIN", J::array({gpm("onRestart")})));
    done.child(button("DoneMenuButton", {0, 120, 320, 64}, "MAIN MENU", J::array({gpm("onMainMenu")})));
    canvas.child(done);

    Obj loading("LoadingCover");
    loading.active(false).comp(uiPanel({0, 0, 1280, 720, "stretch"}, {0, 0, 0, 0.92f}, 50));
    loading.child(Obj("LoadingText").comp(uiText({0, 0, 400, 60}, "LOADING...", 1.6f, {1, 1, 1, 1}, 51)));
    canvas.child(loading);
    return canvas;
}

}  // namespace

J gamePlayScene(const City& city) {
    std::vector<Obj> roots;
    Obj sun("Sun");
    sun.rot({50, -30, 0});
    J l = light(1.1f, {1, 0.97f, 0.9f, 1}, 1000);
    l["directional"] = true;
    sun.comp(l);
    roots.push_back(sun);

    Obj manager("GamePlayManager");
    J g = component("GamePlayManager");
    g["playerBody"] = refTo("BikeBody");
    g["tyreFront"] = refTo("TyreFront");
    g["tyreRear"] = refTo("TyreRear");
    g["loading"] = refTo("LoadingCover");
    g["camera"] = J::array({refTo("View0"), refTo("View1"), refTo("View2"), refTo("View3")});
    manager.comp(g);
    roots.push_back(manager);

    Obj ads("Ads");
    ads.comp(component("InitializeAds"));
    roots.push_back(ads);

    Obj rig("TouchControls");
    J r = component("ControlRig");
    r["switches"] = J{{"Forward", false}};
    rig.comp(r);
    roots.push_back(rig);

    roots.push_back(cityRoot(city));
    roots.push_back(bike(city));
    for (std::size_t i = 0; i < city.police.size(); ++i) roots.push_back(police(city, i));
    roots.push_back(cameras());
    roots.push_back(crashCamera());
    roots.push_back(ui());
    roots.push_back(sound("Music", "music_ride", "music", 0.5f, true, true));
    return scene("Game Play", roots);
}

}  // namespace worldgen
