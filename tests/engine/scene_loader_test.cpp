/*
 * Checks how scene JSON becomes objects in a headless engine, and what the loader reports and
 * leaves behind when the text is wrong. Two small components carry the kinds of field to be read;
 * they go into the component registry before each test, because scene text asks for component
 * types by name. Failing scenes run through one helper that returns the error's text, for loads
 * made at once or in the background, and the tests search that text. Templates are written to a
 * temporary folder that the engine's asset directory is pointed at. The closing tests compare one
 * large scene loaded both ways, and hold a background read still while frames run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <thread>
#include <unistd.h>

#include "engine/scene/scene_loader.h"
#include "platform/engine.h"
#include "platform/presentation.h"
#include "platform/reflect.h"
#include "support/headless_engine.h"

using namespace bc;

namespace {

// A record inside a component: it has its own describe, so a key it does not list, such as
// "bottom", is reported as unknown within field 'limits'.
struct Limits {
    float top = 1;
    std::vector<int> gears;
    static void describe(Fields<Limits>& f) { f.field("top", &Limits::top).field("gears", &Limits::gears); }
};

// The defaults differ from the values in kScene, so a field that the loader skips shows up as a
// failed comparison.
struct Probe : Component {
    int count = 0;
    float rate = 0;
    bool flag = false;
    std::string label;
    GameObject* other = nullptr;
    AudioSource* sound = nullptr;
    Limits limits;
    std::vector<GameObject*> list;
    // These two are left out of describe, so scene text cannot set them; they change only when
    // ping or pick is called.
    int calls = 0;
    int lastArg = 0;
    void ping() { ++calls; }
    void pick(int i) { lastArg = i; }
    // The strings here are the keys that scene text uses and that errors quote. Operations are
    // listed apart from fields, and pick takes an int, so a button that calls it without "arg" is
    // an error.
    static void describe(Fields<Probe>& f) {
        f.field("count", &Probe::count).field("rate", &Probe::rate).field("flag", &Probe::flag)
            .field("label", &Probe::label).field("other", &Probe::other).field("sound", &Probe::sound)
            .field("limits", &Probe::limits).field("list", &Probe::list)
            .op("ping", &Probe::ping).op("pick", &Probe::pick);
    }
};

// Required references, plain, in a list of at least two and in a record.
struct Wiring {
    // Required inside a record, so the error has to give the whole path, 'wiring.plug'.
    GameObject* plug = nullptr;
    static void describe(Fields<Wiring>& f) { f.required("plug", &Wiring::plug); }
};
// The 2 given for pair sets the least number of entries, and each entry must name an object too:
// one entry fails on the count, while an object followed by null fails on 'pair[1]'. The wiring
// field is not itself marked required; the demand comes from the record's own describe.
struct Needy : Component {
    GameObject* target = nullptr;
    std::vector<GameObject*> pair;
    Wiring wiring;
    static void describe(Fields<Needy>& f) {
        f.required("target", &Needy::target).required("pair", &Needy::pair, 2).field("wiring", &Needy::wiring);
    }
};

// GoogleTest builds a new fixture for each test, so each starts with its own engine. That engine
// exists before SetUp runs, but no scene is loaded until both types are registered.
struct SceneLoaderTest : ::testing::Test {
    void SetUp() override {
        ComponentRegistry::instance().add<Probe>("Probe");
        ComponentRegistry::instance().add<Needy>("Needy");
    }
    test::HeadlessEngine h;

    // At once, or read on another thread and made over frames.
    std::string loadError(const std::string& json, bool background = false) {
        // Returns the error's text, or an empty string when the scene loads. Only SceneError is
        // caught, so an exception of another type fails the test by itself.
        h->setLoadScenesInBackground(background);
        std::string error;
        try {
            // The second argument is the file name that errors should carry; the cases look for
            // "bad.json" in the text.
            h.loadSceneText(json, "bad.json");
        } catch (const SceneError& e) {
            error = e.what();
        }
        // Reached after success and failure alike, so later loads on the same engine are made at
        // once again unless a test asks otherwise.
        h->setLoadScenesInBackground(false);
        // EXPECT and not ASSERT, since ASSERT returns without a value and will not compile in a
        // function that returns a string.
        EXPECT_FALSE(h->sceneLoadPending()) << "a failed load is over";
        return error;
    }
};

// Both ways of loading a scene.
constexpr bool kBothWays[] = {false, true};

// Object a refers to b, which comes later in the text, so its references can be filled in only
// once b is known. The list holds a null on purpose, and the kid has an id besides its name.
const char* kScene = R"({
  "name": "Probe Scene",
  "objects": [
    {"name": "a", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "Probe", "count": 3, "rate": 0.5, "flag": true, "label": "hi",
                     "other": {"ref": "b"}, "sound": {"ref": "b"},
                     "limits": {"top": 220, "gears": [1, 2]}, "list": [{"ref": "b"}, null]}],
     "children": [{"name": "kid", "id": "kid-1", "active": false}]},
    {"name": "b", "components": [{"type": "AudioSource", "clip": "siren", "loop": true}]}
  ]})";

}  // namespace

TEST_F(SceneLoaderTest, ReadsFieldsReferencesAndRecords) {
    h.loadSceneText(kScene);
    EXPECT_EQ(h->sceneName(), "Probe Scene");
    GameObject* a = h->findByName("a");
    ASSERT_TRUE(a);
    auto* p = a->getComponent<Probe>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->count, 3);
    EXPECT_FLOAT_EQ(p->rate, 0.5f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->other, h->findByName("b"));
    // The text for "other" and "sound" is the same reference to b; the member's type decides
    // whether it becomes the object or the AudioSource on it.
    EXPECT_EQ(p->sound, h->findByName("b")->getComponent<AudioSource>());
    EXPECT_FLOAT_EQ(p->limits.top, 220);
    EXPECT_EQ(p->limits.gears, (std::vector<int>{1, 2}));
    // ASSERT, because the next line indexes the list and must not run on a shorter one. The null
    // has to stay as an entry of its own, not be dropped.
    ASSERT_EQ(p->list.size(), 2u);
    EXPECT_EQ(p->list[1], nullptr);
    EXPECT_TRUE(a->compareTag("Player"));
    EXPECT_FLOAT_EQ(a->transform().position().y, 2);
    GameObject* kid = h->findByName("kid");
    ASSERT_TRUE(kid);
    EXPECT_FALSE(kid->activeSelf());
    EXPECT_EQ(kid->transform().parent(), a);
}

// Each fragment in mustSay must occur somewhere in the message; their order is not checked here.
TEST_F(SceneLoaderTest, ErrorsNameTheFileObjectAndField) {
    struct Case { const char* json; std::vector<const char*> mustSay; };
    // The Needy cases fill in the required references that are not under test, so only one can be
    // at fault. A target left out and a target of null must be reported alike. Two objects may
    // share a name, as nestedScene's do; it is the reference to "o" that becomes ambiguous.
    const Case cases[] = {
        {R"({"name":"s","objects":[{"name":"o","components":[{"type":"Nope"}]}]})", {"bad.json", "'o'", "unknown component 'Nope'"}},
        {R"({"name":"s","objects":[{"name":"o","components":[{"type":"Probe","cuont":1}]}]})", {"bad.json", "'o'", "Probe", "unknown field 'cuont'"}},
        {R"({"name":"s","objects":[{"name":"o","components":[{"type":"Probe","count":"three"}]}]})", {"'o'", "field 'count'", "expected a whole number"}},
        {R"({"name":"s","objects":[{"name":"o","components":[{"type":"Probe","rate":true}]}]})", {"field 'rate'", "expected a number"}},
        {R"({"name":"s","objects":[{"name":"o","components":[{"type":"Probe","other":{"ref":"ghost"}}]}]})", {"'o'", "field 'other'", "'ghost' names no object"}},
        {R"({"name":"s","objects":[{"name":"o","components":[{"type":"Probe","limits":{"top":1,"bottom":2}}]}]})", {"field 'limits'", "unknown field 'bottom'"}},
        {R"({"name":"s","objects":[{"name":"o","components":[{"type":"Probe","list":[{"ref":"o"},{"ref":"x"}]}]}]})", {"field 'list[1]'", "'x' names no object"}},
        {R"({"name":"s","objects":[{"name":"o","components":[{"type":"Probe","sound":{"ref":"o"}}]}]})", {"field 'sound'", "no component"}},
        {R"({"name":"s","objects":[{"name":"o","position":[1,2]}]})", {"'o'", "field 'position'"}},
        {R"({"name":"s","objects":[{"name":"o","components":[{"type":"AudioSource","group":"sfx"}]}]})",
         {"bad.json: object 'o'", "AudioSource", "field 'group'", "'sfx' is no volume group (one of engine, effects, siren, music, ui)"}},
        {R"({"name":"s","objects":[{"name":"o","colour":"red"}]})", {"'o'", "unknown key 'colour'"}},
        {R"({"name":"s","objects":[{"name":"o"},{"name":"o"},{"name":"p","components":[{"type":"Probe","other":{"ref":"o"}}]}]})", {"ambiguous"}},
        {R"({"name":"s","objects":[{"name":"o","components":[{"type":"UIButton","onClick":[{"target":{"ref":"o"},"component":"Probe","op":"ping"}]}]}]})", {"has no component 'Probe'"}},
        {R"({"name":"s","objects":[{"name":"o","components":[{"type":"Probe"},{"type":"UIButton","onClick":[{"target":{"ref":"o"},"component":"Probe","op":"pick"}]}]}]})", {"needs a whole number"}},
        {R"({"name":"s", "objects": [)", {"bad.json", "not valid JSON"}},
        {R"({"name":"s","objects":[{"name":"o","components":[{"type":"MapMarker","shape":"star"}]}]})",
         {"bad.json", "'o'", "field 'shape'", "unknown map marker shape 'star'"}},
        {R"({"name":"s","objects":[{"name":"o","components":[{"type":"Needy","pair":[{"ref":"o"},{"ref":"o"}],"wiring":{"plug":{"ref":"o"}}}]}]})",
         {"bad.json: object 'o': component 'Needy': field 'target' must name an object (it is empty)"}},
        {R"({"name":"s","objects":[{"name":"o","components":[{"type":"Needy","target":null,"pair":[{"ref":"o"},{"ref":"o"}],"wiring":{"plug":{"ref":"o"}}}]}]})",
         {"field 'target' must name an object"}},
        {R"({"name":"s","objects":[{"name":"o","components":[{"type":"Needy","target":{"ref":"o"},"pair":[{"ref":"o"}],"wiring":{"plug":{"ref":"o"}}}]}]})",
         {"'o'", "field 'pair' has 1 entry, at least 2 are needed"}},
        {R"({"name":"s","objects":[{"name":"o","components":[{"type":"Needy","target":{"ref":"o"},"pair":[{"ref":"o"},null],"wiring":{"plug":{"ref":"o"}}}]}]})",
         {"field 'pair[1]' must name an object"}},
        {R"({"name":"s","objects":[{"name":"o","components":[{"type":"Needy","target":{"ref":"o"},"pair":[{"ref":"o"},{"ref":"o"}]}]}]})",
         {"field 'wiring.plug' must name an object"}},
    };
    for (const bool background : kBothWays)
        for (const Case& c : cases) {
            const std::string err = loadError(c.json, background);
            // Stops at a scene that loaded although it should not have, and prints its JSON, as
            // there is no message to show.
            ASSERT_FALSE(err.empty()) << c.json << (background ? " in the background" : "");
            for (const char* word : c.mustSay) EXPECT_NE(err.find(word), std::string::npos) << err;
        }
}

// The check waits for the whole file: a reference may name an object further down.
TEST_F(SceneLoaderTest, RequiredReferencesMayNameObjectsReadLater) {
    // When o is read, p does not exist yet, so a check made at that moment would call target
    // empty. One entry of pair names o itself, which is allowed.
    h.loadSceneText(R"({"name":"s","objects":[
        {"name":"o","components":[{"type":"Needy","target":{"ref":"p"},"pair":[{"ref":"p"},{"ref":"o"}],"wiring":{"plug":{"ref":"p"}}}]},
        {"name":"p"}]})");
    const Needy* n = h->findByName("o")->getComponent<Needy>();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->wiring.plug, h->findByName("p"));
}

TEST_F(SceneLoaderTest, AnUnreadableSceneLeavesTheCurrentOneInPlace) {
    for (const bool background : kBothWays) {
        SCOPED_TRACE(background ? "in the background" : "at once");
        // Loaded afresh for each way, so the second round does not depend on what the failed loads
        // of the first left behind.
        h.loadSceneText(kScene);
        EXPECT_FALSE(loadError(R"({"name":"s", "objects": [)", background).empty());
        EXPECT_EQ(h->sceneName(), "Probe Scene");
        EXPECT_NE(h->findByName("a"), nullptr);
        // A scene that fails half-way through leaves nothing of itself behind.
        EXPECT_FALSE(loadError(R"({"name":"s","objects":[{"name":"half"},{"name":"o","components":[{"type":"Nope"}]}]})", background).empty());
        // "half" is valid and stands before the object with the unknown component, so it must be
        // taken away again when the load fails.
        EXPECT_EQ(h->findByName("half"), nullptr);
    }
}

TEST_F(SceneLoaderTest, PersistentObjectsSurviveASceneLoadAndOthersDoNot) {
    h.loadSceneText(kScene);
    GameObject* a = h->findByName("a");
    GameObject* b = h->findByName("b");
    // The ids are taken before the next load, because that load destroys b and its pointer must
    // not be followed afterwards. Looking up an id answers null for an object that is gone.
    const ObjectId aId = a->id(), bId = b->id(), kidId = h->findByName("kid")->id();
    // Only a is marked; its kid is expected to stay because it hangs below a.
    h->dontDestroyOnLoad(*a);
    h.loadSceneText(R"({"name": "Next", "objects": [{"name": "c"}]})");
    EXPECT_EQ(h->sceneName(), "Next");
    // The same address as before: the object itself was kept, not made again.
    EXPECT_EQ(h->find(aId), a);
    EXPECT_NE(h->find(kidId), nullptr);  // children go with their root
    EXPECT_EQ(h->find(bId), nullptr);
    EXPECT_NE(h->findByName("c"), nullptr);
}

TEST_F(SceneLoaderTest, ButtonsCallOperationsByName) {
    h.loadSceneText(R"({"name":"s","objects":[{"name":"o","components":[{"type":"Probe"},
        {"type":"UIButton","onClick":[{"target":{"ref":"o"},"component":"Probe","op":"ping"},
                                      {"target":{"ref":"o"},"component":"Probe","op":"pick","arg":7}]}]}]})");
    GameObject* o = h->findByName("o");
    // One press runs both entries of onClick: ping without an argument, then pick with 7. As
    // lastArg starts at 0, a 7 shows that "arg" arrived.
    o->getComponent<UIButton>()->press();
    EXPECT_EQ(o->getComponent<Probe>()->calls, 1);
    EXPECT_EQ(o->getComponent<Probe>()->lastArg, 7);
}

TEST_F(SceneLoaderTest, CopiesOfSceneObjectsAreIndependentAndAwake) {
    struct Woken : Component {
        bool woke = false;
        void awake() override { woke = true; }
    };
    // The template object is inactive and its Probe refers to its own child, the two things that
    // the copy must not simply take over.
    h.loadSceneText(R"({"name":"s","objects":[{"name":"tpl","active":false,
        "components":[{"type":"Probe","count":4,"other":{"ref":"tpl-child"}}],
        "children":[{"name":"tpl-child"}]}]})");
    GameObject* tpl = h->findByName("tpl");
    GameObject* copy = h->instantiate(*tpl, {5, 0, 0}, identityRotation());
    ASSERT_NE(copy, tpl);
    // The copy is active although the object it was made from is not.
    EXPECT_TRUE(copy->activeSelf());
    auto* p = copy->getComponent<Probe>();
    EXPECT_EQ(p->count, 4);
    // The reference inside the copy points at the copy's own child.
    ASSERT_EQ(copy->transform().children().size(), 1u);
    // A reference copied as it stands would still point at the child of tpl.
    EXPECT_EQ(p->other, copy->transform().children()[0]);
    EXPECT_FLOAT_EQ(copy->transform().position().x, 5);
}

namespace {

// `levels` objects, each the only child of the one before.
std::string nestedScene(int levels, const std::string& innermost = R"({"name": "leaf"})") {
    // Counting starts at 1 because the innermost object is itself a level: 3 levels give two
    // objects named "n" around the leaf, closed by two "]}". If the innermost object brings
    // children through a template, the scene goes deeper than the number given.
    std::string s = R"({"name": "s", "objects": [)";
    for (int i = 1; i < levels; ++i) s += R"({"name": "n", "children": [)";
    s += innermost;
    for (int i = 1; i < levels; ++i) s += "]}";
    return s + "]}";
}

// A templates folder of the engine's own, removed afterwards.
struct TemplateFolder {
    // The process id keeps test programs that run side by side apart. Within one process the path
    // is always the same, so only one of these folders may exist at a time.
    std::filesystem::path assets = std::filesystem::temp_directory_path() / ("bc-templates-" + std::to_string(::getpid()));
    explicit TemplateFolder(EngineLoop& e) {
        std::filesystem::create_directories(assets / "templates");
        e.parts().assetDir = assets.string();
    }
    // Removes the folder but leaves the engine's assetDir as it is, so this object must live as
    // long as templates are being loaded from it.
    ~TemplateFolder() { std::filesystem::remove_all(assets); }
    void put(const std::string& name, const std::string& json) const {
        // The stream is a temporary, so the file is flushed and closed at the end of the statement
        // and a load on the next line reads it whole.
        std::ofstream(assets / "templates" / (name + ".json")) << json;
    }
};

}  // namespace

TEST_F(SceneLoaderTest, ObjectsNestAtMostSixtyFourDeepCountingTemplates) {
    const TemplateFolder folder(*h);
    folder.put("Parent", R"({"name": "Parent", "children": [{"name": "kid"}]})");
    // Exactly 64 levels must load, which shows that the failures below come from going past the
    // limit and not from reaching it.
    EXPECT_EQ(loadError(nestedScene(SceneLoader::kMaxNesting)), "");
    struct Case { const char* what; std::string json; };
    const Case cases[] = {
        {"one level more", nestedScene(SceneLoader::kMaxNesting + 1)},
        {"ten thousand levels", nestedScene(10000)},
        // The template's own levels count too.
        {"a template at the last level", nestedScene(SceneLoader::kMaxNesting, R"({"name": "g", "template": "Parent"})")},
    };
    // In the template case "g" stands at level 64 and is allowed by itself; the kid that Parent
    // brings would be level 65.
    for (const Case& c : cases) {
        const std::string err = loadError(c.json);
        EXPECT_NE(err.find("field 'children': objects nest deeper than 64 levels"), std::string::npos) << c.what << ": " << err;
        // The 64-level scene loaded earlier is gone too. Refusing a scene for its depth leaves no
        // objects, whereas text that is not valid JSON leaves the scene before in place.
        EXPECT_TRUE(h->objects().empty()) << c.what;
    }
}

TEST_F(SceneLoaderTest, TemplatesAreNamesInTheTemplatesFolderThatDoNotContainThemselves) {
    const TemplateFolder folder(*h);
    auto put = [&](const std::string& name, const std::string& json) { folder.put(name, json); };
    put("Leaf", R"({"name": "Leaf"})");
    put("Pair", R"({"name": "Pair", "children": [{"name": "l", "template": "Leaf"}, {"name": "r", "template": "Leaf"}]})");
    put("Self", R"({"name": "Self", "template": "Self"})");
    put("Loop", R"({"name": "Loop", "children": [{"name": "again", "template": "Loop"}]})");
    put("Ping", R"({"name": "Ping", "template": "Pong"})");
    put("Pong", R"({"name": "Pong", "children": [{"name": "back", "template": "Ping"}]})");
    // A real file one folder above the templates, so "../secret" has to be refused for being a
    // path and not because nothing is there.
    std::ofstream(folder.assets / "secret.json") << R"({"name": "Secret"})";
    // "Away" is a proper name with an entry in the folder; only following the link shows that the
    // file lies elsewhere.
    std::filesystem::create_symlink(folder.assets / "secret.json", folder.assets / "templates/Away.json");

    // The same template twice, side by side or one inside another, is no loop.
    EXPECT_EQ(loadError(R"({"name":"s","objects":[{"name":"a","template":"Pair"},{"name":"b","template":"Pair",
                           "children":[{"name":"c","template":"Pair"}]}]})"), "");
    // A loop is reported at the object that closes it: for "Ping" that is 'back' in Pong.json,
    // with the chain of names from the first template to its repeat. Names that are refused
    // outright are reported in the scene's own file.
    struct Case { const char* what; std::string object; std::vector<const char*> mustSay; };
    const Case cases[] = {
        {"itself", R"({"name":"o","template":"Self"})", {"Self.json: object 'Self'", "field 'template'", "template 'Self' contains itself (Self -> Self)"}},
        {"itself as a child", R"({"name":"o","template":"Loop"})", {"Loop.json: object 'again'", "template 'Loop' contains itself (Loop -> Loop)"}},
        {"through another", R"({"name":"o","template":"Ping"})", {"Pong.json: object 'back'", "template 'Ping' contains itself (Ping -> Pong -> Ping)"}},
        {"a path", R"({"name":"o","template":"../secret"})", {"bad.json: object 'o'", "field 'template'", "'../secret' is not a name"}},
        {"a NUL byte", R"({"name":"o","template":"Leaf\u0000x"})", {"bad.json: object 'o'", "field 'template'", "NUL byte after 'Leaf'"}},
        {"a link out of the folder", R"({"name":"o","template":"Away"})", {"bad.json: object 'o'", "field 'template'", "Away.json: lies outside the folder"}},
    };
    // The templates read on another thread with the scene fail as those read while it is made.
    for (const bool background : kBothWays)
        for (const Case& c : cases) {
            const std::string err = loadError(R"({"name":"s","objects":[)" + c.object + "]}", background);
            // Each search begins where the last fragment was found, so the fragments must come in
            // the order listed: file and object, then field, then reason. After a miss the
            // position stays, and the remaining fragments are still looked for.
            std::size_t from = 0;
            for (const char* s : c.mustSay) {
                const std::size_t at = err.find(s, from);
                EXPECT_NE(at, std::string::npos) << c.what << ": expected \"" << s << "\" in: " << err;
                if (at != std::string::npos) from = at;
            }
            EXPECT_EQ(h->findByName("o"), nullptr) << c.what;
        }
    // Templates made by name at run time go through the same checks, and leave nothing behind.
    EXPECT_THROW(h->instantiateTemplate("../secret"), SceneError);
    EXPECT_THROW(h->instantiateTemplate("Ping"), SceneError);
    // A frame passes before the search, so the check is on what remains once the engine has run
    // on. Pong, whose child closes the loop, must have left no object.
    h.run(1);
    EXPECT_EQ(h->findByName("Pong"), nullptr);
    // A proper template still works after the two failures, so they did not spoil later calls.
    EXPECT_NE(h->instantiateTemplate("Pair"), nullptr);
}

namespace {

// A thousand objects with children, components, references down the file and templates: a
// scene that takes a load in the background several frames.
std::string bigScene() {
    // Object i refers to object 999 - i, so the first half of the references point down the file
    // and the second half back up it.
    std::string s = R"({"name": "Big", "objects": [)";
    for (int i = 0; i < 1000; ++i) {
        const std::string n = std::to_string(i);
        if (i) s += ",";
        // Every fiftieth object, o0 to o950, comes from the template: 20 of them, against 980
        // written out with a Probe and a child. Some references land on template objects, such as
        // the one from o49 to o950.
        if (i % 50 == 0) {
            s += R"({"name": "o)" + n + R"(", "template": "Pair"})";
            continue;
        }
        // The number goes into the position and the count, so objects that are swapped or mixed up
        // give different lines. The children are all named "kid" and differ by id.
        s += R"({"name": "o)" + n + R"(", "position": [)" + n + R"(, 0, 1], "components": [{"type": "Probe", "count": )" + n +
             R"(, "other": {"ref": "o)" + std::to_string(999 - i) + R"("}}], "children": [{"name": "kid", "id": "kid)" + n +
             R"(", "active": false}]})";
    }
    return s + "]}";
}

// The scene as far as a player or a trace could tell: every object in order (the ids count on
// across engines, so objects go by their place in the order), its name, parent, state, place, and
// its components with their fields.
std::vector<std::string> sceneLines(EngineLoop& e) {
    std::vector<std::string> lines{e.sceneName()};
    std::map<ObjectId, std::size_t> place;
    // The size is read before the entry goes in, so places count 0, 1, 2 and on. The map must be
    // complete before any line is written, because a parent or a reference may stand later in the
    // order.
    for (const GameObject* o : e.objects()) place.emplace(o->id(), place.size());
    // The at() throws for an object that the engine does not list, so a reference out of the scene
    // fails the test and does not pass as "none".
    auto id = [&](const GameObject* o) { return o ? std::to_string(place.at(o->id())) : std::string("none"); };
    for (const GameObject* o : e.objects()) {
        const Vec3 at = o->transform().position();
        // For o1 in the big scene the line reads: its place, "o1 in none on 1.000000,1.000000",
        // then "Probe" with the count 1 and the place of o998 in brackets. Only x and z are
        // written, as the big scene keeps y at 0.
        std::string l = id(o) + " " + o->name() + " in " + id(o->transform().parent()) + (o->activeSelf() ? " on " : " off ") +
                        std::to_string(at.x) + "," + std::to_string(at.z);
        for (const auto& c : o->components()) {
            l += " " + ComponentRegistry::instance().typeOf(*c)->name;
            if (const auto* p = dynamic_cast<const Probe*>(c.get())) l += "(" + std::to_string(p->count) + " " + id(p->other) + ")";
        }
        lines.push_back(l);
    }
    return lines;
}

}  // namespace

TEST_F(SceneLoaderTest, ALoadInTheBackgroundMakesTheSceneALoadAtOnceMakes) {
    const TemplateFolder folder(*h);
    // The child l has a Probe here, so components that come from a template are compared as well.
    folder.put("Pair", R"({"name": "Pair", "children": [{"name": "l", "components": [{"type": "Probe", "count": 7}]}, {"name": "r"}]})");
    test::HeadlessEngine behind;
    // The folder's constructor set the directory for h alone; the second engine needs the same one
    // to find Pair.
    behind->parts().assetDir = folder.assets.string();
    behind->setLoadScenesInBackground(true);
    // An object that stays through the load, first in both.
    h->dontDestroyOnLoad(h->createObject("before"));
    behind->dontDestroyOnLoad(behind->createObject("before"));
    const std::string scene = bigScene();
    h.loadSceneText(scene, "big.json");
    behind.loadSceneText(scene, "big.json");
    // Two counters are compared: the loop has run more than four frames, while the frame count in
    // the engine's time still stands at 0.
    EXPECT_GT(behind.loop->frames(), 4) << "not made a part at a time";
    EXPECT_EQ(behind->time().frameCount, 0) << "a frame of the load moved the clock";
    const std::vector<std::string> atOnce = sceneLines(*h), made = sceneLines(*behind);
    // Guards against two equal but incomplete results. The scene gives 980 pairs of object and kid
    // and 20 templates of three objects, 2020 in all; with "before" and the line for the scene's
    // name that makes 2022. Without the templates' children it would be 1982 and fail.
    ASSERT_GT(atOnce.size(), 2000u);
    EXPECT_EQ(made, atOnce);
}

// While the files are read the frames go on and the scene before stays; then the new one stands.
TEST_F(SceneLoaderTest, TheFramesGoOnWhileASlowReadRunsAndTheSceneBeforeStaysTillThen) {
    h.loadSceneText(kScene);
    std::promise<void> release;
    // A shared future can be copied into the hook and waited on from another thread, which a plain
    // one cannot.
    std::shared_future<void> released = release.get_future().share();
    h->setLoadScenesInBackground(true);
    // Holds the background read until the test sets the promise, so the checks after the 30 frames
    // do not depend on how fast the disk is.
    h->setScenePrepareHook([released] { released.wait(); });
    const auto path = std::filesystem::temp_directory_path() / ("bc-slow-" + std::to_string(::getpid()) + ".json");
    std::ofstream(path) << R"({"name": "Next", "objects": [{"name": "n"}]})";
    h->loadSceneFile(path.string());
    h.run(30);
    EXPECT_TRUE(h->sceneLoadPending());
    // No progress is reported while the hook still waits.
    EXPECT_EQ(h->backgroundWork(), 0.0f);
    EXPECT_EQ(h->sceneName(), "Probe Scene");
    EXPECT_NE(h->findByName("a"), nullptr) << "the scene before went while the next was read";
    release.set_value();
    // Frames must keep running for the new scene to be put in place. The pause gives the reading
    // thread time, since frames without a display could use up all 1000 turns first; the limit
    // lets a load that never ends fail the checks below and not hang the test.
    for (int f = 0; f < 1000 && h->sceneLoadPending(); ++f) {
        h.run(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Removed only after the loop, because the file may not have been read until the hook was
    // released.
    std::filesystem::remove(path);
    EXPECT_EQ(h->sceneName(), "Next");
    EXPECT_NE(h->findByName("n"), nullptr);
    EXPECT_EQ(h->findByName("a"), nullptr);
}
