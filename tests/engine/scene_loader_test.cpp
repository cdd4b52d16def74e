#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine.h"
#include "platform/presentation.h"
#include "platform/reflect.h"
#include "support/headless_engine.h"

using namespace bc;

namespace {

struct Limits {
    float top = 1;
    std::vector<int> gears;
    static void describe(Fields<Limits>& f) { f.field("top", &Limits::top).field("gears", &Limits::gears); }
};

struct Probe : Component {
    int count = 0;
    float rate = 0;
    bool flag = false;
    std::string label;
    GameObject* other = nullptr;
    AudioSource* sound = nullptr;
    Limits limits;
    std::vector<GameObject*> list;
    int calls = 0;
    int lastArg = 0;
    void ping() { ++calls; }
    void pick(int i) { lastArg = i; }
    static void describe(Fields<Probe>& f) {
        f.field("count", &Probe::count).field("rate", &Probe::rate).field("flag", &Probe::flag)
            .field("label", &Probe::label).field("other", &Probe::other).field("sound", &Probe::sound)
            .field("limits", &Probe::limits).field("list", &Probe::list)
            .op("ping", &Probe::ping).op("pick", &Probe::pick);
    }
};

struct SceneLoaderTest : ::testing::Test {
    void SetUp() override { ComponentRegistry::instance().add<Probe>("Probe"); }
    test::HeadlessEngine h;

    std::string loadError(const std::string& json) {
        try {
            h.loadSceneText(json, "bad.json");
        } catch (const SceneError& e) {
            return e.what();
        }
        return "";
    }
};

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
    EXPECT_EQ(p->sound, h->findByName("b")->getComponent<AudioSource>());
    EXPECT_FLOAT_EQ(p->limits.top, 220);
    EXPECT_EQ(p->limits.gears, (std::vector<int>{1, 2}));
    ASSERT_EQ(p->list.size(), 2u);
    EXPECT_EQ(p->list[1], nullptr);
    EXPECT_TRUE(a->compareTag("Player"));
    EXPECT_FLOAT_EQ(a->transform().position().y, 2);
    GameObject* kid = h->findByName("kid");
    ASSERT_TRUE(kid);
    EXPECT_FALSE(kid->activeSelf());
    EXPECT_EQ(kid->transform().parent(), a);
}

TEST_F(SceneLoaderTest, ErrorsNameTheFileObjectAndField) {
    struct Case { const char* json; std::vector<const char*> mustSay; };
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
        {R"({"name":"s","objects":[{"name":"o","colour":"red"}]})", {"'o'", "unknown key 'colour'"}},
        {R"({"name":"s","objects":[{"name":"o"},{"name":"o"},{"name":"p","components":[{"type":"Probe","other":{"ref":"o"}}]}]})", {"ambiguous"}},
        {R"({"name":"s","objects":[{"name":"o","components":[{"type":"UIButton","onClick":[{"target":{"ref":"o"},"component":"Probe","op":"ping"}]}]}]})", {"has no component 'Probe'"}},
        {R"({"name":"s","objects":[{"name":"o","components":[{"type":"Probe"},{"type":"UIButton","onClick":[{"target":{"ref":"o"},"component":"Probe","op":"pick"}]}]}]})", {"needs a whole number"}},
        {R"({"name":"s", "objects": [)", {"bad.json", "not valid JSON"}},
    };
    for (const Case& c : cases) {
        const std::string err = loadError(c.json);
        ASSERT_FALSE(err.empty()) << c.json;
        for (const char* word : c.mustSay) EXPECT_NE(err.find(word), std::string::npos) << err;
    }
}

TEST_F(SceneLoaderTest, AnUnreadableSceneLeavesTheCurrentOneInPlace) {
    h.loadSceneText(kScene);
    EXPECT_FALSE(loadError(R"({"name":"s", "objects": [)").empty());
    EXPECT_EQ(h->sceneName(), "Probe Scene");
    EXPECT_NE(h->findByName("a"), nullptr);
    // A scene that fails half-way through leaves nothing of itself behind.
    EXPECT_FALSE(loadError(R"({"name":"s","objects":[{"name":"half"},{"name":"o","components":[{"type":"Nope"}]}]})").empty());
    EXPECT_EQ(h->findByName("half"), nullptr);
}

TEST_F(SceneLoaderTest, PersistentObjectsSurviveASceneLoadAndOthersDoNot) {
    h.loadSceneText(kScene);
    GameObject* a = h->findByName("a");
    GameObject* b = h->findByName("b");
    const ObjectId aId = a->id(), bId = b->id(), kidId = h->findByName("kid")->id();
    h->dontDestroyOnLoad(*a);
    h.loadSceneText(R"({"name": "Next", "objects": [{"name": "c"}]})");
    EXPECT_EQ(h->sceneName(), "Next");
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
    o->getComponent<UIButton>()->press();
    EXPECT_EQ(o->getComponent<Probe>()->calls, 1);
    EXPECT_EQ(o->getComponent<Probe>()->lastArg, 7);
}

TEST_F(SceneLoaderTest, CopiesOfSceneObjectsAreIndependentAndAwake) {
    struct Woken : Component {
        bool woke = false;
        void awake() override { woke = true; }
    };
    h.loadSceneText(R"({"name":"s","objects":[{"name":"tpl","active":false,
        "components":[{"type":"Probe","count":4,"other":{"ref":"tpl-child"}}],
        "children":[{"name":"tpl-child"}]}]})");
    GameObject* tpl = h->findByName("tpl");
    GameObject* copy = h->instantiate(*tpl, {5, 0, 0}, identityRotation());
    ASSERT_NE(copy, tpl);
    EXPECT_TRUE(copy->activeSelf());
    auto* p = copy->getComponent<Probe>();
    EXPECT_EQ(p->count, 4);
    // The reference inside the copy points at the copy's own child.
    ASSERT_EQ(copy->transform().children().size(), 1u);
    EXPECT_EQ(p->other, copy->transform().children()[0]);
    EXPECT_FLOAT_EQ(copy->transform().position().x, 5);
}
