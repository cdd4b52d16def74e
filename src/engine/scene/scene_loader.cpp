/*
 * Builds game objects with their components from JSON scene and template files. Objects come from
 * a stack of tasks instead of recursion, so that a build can stop after a given number and go on
 * later. Component fields are read in a second pass, once the objects exist, because a field may
 * refer to an object that comes later in the file. A scene goes through prepareScene, beginBuild
 * and then buildStep until that returns true; single templates and copies take the same path in
 * one go. Faults in the data end as a SceneError that says where they are.
 */
#include "engine/scene/scene_loader.h"

#include "engine/assets/asset_name.h"
#include "engine/assets/text_file.h"
#include "engine/core/engine_parts.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace bc {
namespace {

// Turns a file fault into a SceneError, so that callers meet one kind of error whether the file
// cannot be read or does not parse.
std::shared_ptr<const Json> readJsonFile(const std::string& path) {
    std::string text;
    try {
        text = readTextFile(path);
    } catch (const FileError& e) {
        throw SceneError(e.what());
    }
    return SceneLoader::parse(text, path).json;
}

Vec3 readVec3(const Json& v, const std::string& where) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        throw SceneError(where + ": expected a list of three numbers");
    // As for component fields: a value beyond a float would reach the physics as infinity.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(v[i].get<double>()) <= 3.0e38))
            throw SceneError(where + ": number out of range");
    // Narrowed only after the range test on the double: 1e39 is a fine double but has no finite
    // float.
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

}  // namespace

// Resolves references and formats messages for the field readers.
class LoaderContext : public LoadContext {
public:
    LoaderContext(const SceneLoader& loader, std::string where) : loader_(loader), where_(std::move(where)) {}

    // The object must hold "ref" and nothing else, so a misspelt extra key is reported too. The
    // lookup goes through the loader, which by the time fields are read has made the objects of
    // this build.
    GameObject* resolve(const Json& ref) override {
        if (ref.is_null()) return nullptr;
        if (!ref.is_object() || !ref.contains("ref") || !ref["ref"].is_string() || ref.size() != 1)
            fail(std::string("expected a reference {\"ref\": \"id\"} or null, found ") + detail::jsonTypeName(ref));
        return loader_.resolveId(ref["ref"].get<std::string>(), location());
    }
    // Field readers push and pop names as they go into nested values. After a fail() nothing needs
    // popping, since the context lives for one component only.
    void pushField(const std::string& name) { path_.push_back(name); }
    void popField() { path_.pop_back(); }
    [[noreturn]] void fail(const std::string& what) { throw SceneError(location() + ": " + what); }

    std::string location() const {
        std::string s = where_;
        if (!path_.empty()) {
            s += ": field '";
            for (std::size_t i = 0; i < path_.size(); ++i) {
                // List positions join without a dot: the path "calls", "[2]", "target" reads as
                // calls[2].target.
                if (i && path_[i][0] != '[') s += '.';
                s += path_[i];
            }
            s += "'";
        }
        return s;
    }

private:
    const SceneLoader& loader_;
    std::string where_;
    std::vector<std::string> path_;
};

// The name `file` is used for messages and kept with the result; nothing is read from it. The
// document is shared because objects go on pointing into it after they are built.
SceneDocument SceneLoader::parse(const std::string& text, const std::string& file) {
    try {
        return {std::make_shared<const Json>(Json::parse(text)), file};
    } catch (const Json::exception& e) {  // also a number too large for a double
        throw SceneError(file + ": not valid JSON: " + e.what());
    }
}

SceneDocument SceneLoader::readSceneFile(const std::string& path) { return {readJsonFile(path), path}; }

namespace {

// Reads the templates that `node` and the objects under it name (and theirs in turn) into
// `out`; returns how many objects they make. No deeper than a build would go.
std::size_t readTemplatesOf(const Json& node, const std::string& assetDir, int depth, PreparedScene& out,
                            std::map<std::string, std::size_t>& sizes) {
    // Faulty nodes count as nothing here, since the build itself reports them.
    if (!node.is_object() || depth > SceneLoader::kMaxNesting) return 0;
    std::size_t made = 1;
    if (auto t = node.find("template"); t != node.end() && t->is_string()) {
        const std::string name = t->get<std::string>();
        if (!sizes.count(name)) {
            // Set before the file is read, so that meeting the same name again further down finds
            // an entry and the recursion ends. A template that fails to load also stays at 1.
            sizes[name] = 1;  // also what a template that contains itself counts for
            try {
                auto doc = readJsonFile(assetFile(assetDir, "templates", name, ".json"));
                out.templates.emplace(name, doc);
                // The depth stays the same, because the template's root takes the place of the
                // node that names it.
                sizes[name] = readTemplatesOf(*doc, assetDir, depth, out, sizes);
            } catch (const std::runtime_error&) {
                // The build reads it again and says where it was named.
            }
        }
        // The root is already in the template's count. A template of 3 objects on a node with 2
        // plain children makes 3 + 2 = 5, and naming it a second time adds its size again without
        // a second read.
        made = sizes[name];
    }
    if (auto c = node.find("children"); c != node.end() && c->is_array())
        for (const Json& child : *c) made += readTemplatesOf(child, assetDir, depth + 1, out, sizes);
    return made;
}

}  // namespace

// Takes no engine, just paths, and makes no objects. An unreadable scene file throws here, while a
// bad template is left for the build to report. The object count serves as the expected total for
// the progress.
PreparedScene prepareScene(const std::string& path, const std::string& assetDir) {
    PreparedScene p{SceneLoader::readSceneFile(path), {}};
    const Json& j = *p.scene.json;
    if (!j.is_object()) return p;  // the build says what is wrong with it
    std::map<std::string, std::size_t> sizes;
    if (auto objects = j.find("objects"); objects != j.end() && objects->is_array())
        for (const Json& node : *objects) p.objects += readTemplatesOf(node, assetDir, 1, p, sizes);
    return p;
}

GameObject* SceneLoader::resolveId(const std::string& id, const std::string& where) const {
    auto it = ids_.find(id);
    if (it != ids_.end()) {
        // Sharing an id is allowed until something refers to it, so two copies of a template in
        // one scene do no harm by themselves.
        if (it->second.size() > 1) throw SceneError(where + ": reference '" + id + "' is ambiguous: several objects have that id");
        return it->second.front();
    }
    // A copy may refer to objects of the scene it is copied into.
    for (GameObject* o : engine_.objects()) {
        // Objects without a remembered source have no id to match and are passed over.
        const ObjectSource* src = engine_.sourceOf(o->id());
        if (src && src->id == id) return o;
    }
    throw SceneError(where + ": reference '" + id + "' names no object");
}

void SceneLoader::expandTemplate(const Task& t) {
    const std::string& name = t.templateName;
    // The chain holds the templates this node lies inside, not all that were used, so the same
    // template may appear twice side by side. With a inside b inside a, the message reads a -> b
    // -> a.
    if (std::find(t.chain.begin(), t.chain.end(), name) != t.chain.end()) {
        std::string chain;
        for (const std::string& c : t.chain) chain += c + " -> ";
        throw SceneError(t.where + ": template '" + name + "' contains itself (" + chain + name + ")");
    }
    std::string path;
    std::shared_ptr<const Json> doc;
    try {
        path = assetFile(engine_.parts().assetDir, "templates", name, ".json");
        if (preparedTemplates_)
            if (auto it = preparedTemplates_->find(name); it != preparedTemplates_->end()) doc = it->second;
        if (!doc) doc = readJsonFile(path);
    } catch (const std::runtime_error& e) {  // a bad name, or the file's own fault
        throw SceneError(t.where + ": " + e.what());
    }
    // The pending components hold plain pointers into this document and are read after the task is
    // gone, so the loader keeps its own share of it.
    templateDocs_.push_back(doc);
    // The root inherits parent, depth and slot from the task that asked for it, so it stands
    // exactly where the naming node does. Its file is the template's, so that messages point
    // there.
    Task root{Task::Kind::Object, doc, doc.get(), path, path, "", t.parent, t.depth, t.chain, t.slot, kNoSlot};
    root.chain.push_back(name);
    tasks_.push_back(std::move(root));
}

void SceneLoader::startObject(const Task& t) {
    const Json& node = *t.node;
    if (!node.is_object()) throw SceneError(t.where + ": an object must be a JSON object");
    if (!node.contains("name") || !node["name"].is_string())
        throw SceneError(t.where + ": field 'name': expected a text");
    const std::string here = t.file + ": object '" + node["name"].get<std::string>() + "'";
    static const std::set<std::string> keys = {"name", "id", "tag", "active", "position", "rotation",
                                               "scale", "template", "components", "children"};
    for (auto& [k, v] : node.items())
        if (!keys.count(k)) throw SceneError(here + ": unknown key '" + k + "'");

    // The stack gives back the last task first, so the expansion goes on top of the rest. The
    // template's children are pushed above the rest as well, so the whole subtree is finished
    // before this node's own keys are applied.
    if (node.contains("template")) {
        if (!node["template"].is_string()) throw SceneError(here + ": field 'template': expected a text");
        // The template's object and all it holds first, then the rest of this node on it.
        Task rest = t;
        rest.kind = Task::Kind::Rest;
        rest.from = made_.size();
        // An empty place that finishObject fills with the template's root; the rest finds the
        // object by this index.
        made_.push_back(nullptr);
        Task expand{Task::Kind::Template, t.doc, t.node, t.file, here + ": field 'template'", node["template"].get<std::string>(),
                    t.parent, t.depth, t.chain, rest.from, kNoSlot};
        tasks_.push_back(std::move(rest));
        tasks_.push_back(std::move(expand));
        return;
    }
    GameObject* o = &engine_.createObject(node["name"].get<std::string>(), t.parent);
    created_.push_back(o);  // at once, so that a bad field below still lets the load take it back
    finishObject(*o, t);
}

// Runs for a fresh object and again for the rest of a node that names a template. Keys that are
// absent change nothing, so a template's scale stays when the node gives just a position.
void SceneLoader::finishObject(GameObject& o, const Task& t) {
    const Json& node = *t.node;
    const std::string name = node["name"].get<std::string>();
    const std::string here = t.file + ": object '" + name + "'";
    // A fresh object got its name on creation; this one still carries the name from the template.
    if (t.kind == Task::Kind::Rest) o.setName(name);
    auto field = [&](const char* k) -> const Json* { return node.contains(k) ? &node[k] : nullptr; };
    if (auto* v = field("tag")) {
        if (!v->is_string()) throw SceneError(here + ": field 'tag': expected a text");
        o.setTag(v->get<std::string>());
    }
    if (auto* v = field("active")) {
        if (!v->is_boolean()) throw SceneError(here + ": field 'active': expected true or false");
        o.setActive(v->get<bool>());
    }
    if (auto* v = field("position")) o.transform().setLocalPosition(readVec3(*v, here + ": field 'position'"));
    if (auto* v = field("rotation")) o.transform().setLocalRotation(fromEuler(readVec3(*v, here + ": field 'rotation'")));
    if (auto* v = field("scale")) o.transform().setLocalScale(readVec3(*v, here + ": field 'scale'"));

    std::string id = name;
    if (auto* v = field("id")) {
        if (!v->is_string()) throw SceneError(here + ": field 'id': expected a text");
        id = v->get<std::string>();
    }
    // The root of a template is entered here twice: under its id in the template, then under the
    // id of the node that used it.
    ids_[id].push_back(&o);
    auto src = std::make_shared<ObjectSource>();
    src->document = t.doc;
    // A plain pointer into the JSON tree, valid because the source also holds a share of the
    // document.
    src->node = &node;
    src->file = t.file;
    src->id = id;
    engine_.rememberSource(o.id(), src);

    if (auto* comps = field("components")) {
        if (!comps->is_array()) throw SceneError(here + ": field 'components': expected a list");
        for (std::size_t i = 0; i < comps->size(); ++i) {
            const Json& c = (*comps)[i];
            const std::string cwhere = here + ": component " + std::to_string(i);
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                throw SceneError(cwhere + ": expected an object with a \"type\"");
            const std::string type = c["type"].get<std::string>();
            const ComponentType* ct = ComponentRegistry::instance().find(type);
            if (!ct) throw SceneError(here + ": unknown component '" + type + "'");
            if (!ct->create) throw SceneError(here + ": component '" + type + "' cannot be placed in a scene");
            // Added at once but with its fields unread. Components on a node that uses a template
            // are new ones beside the template's; their fields are not merged into an existing
            // component.
            Component& comp = o.addComponent(ct->create());
            pending_.push_back({&comp, ct, &c, &o, t.file});
        }
    }
    // Written after the components are in place, though this object's children may still be
    // waiting on the stack.
    if (t.slot != kNoSlot) made_[t.slot] = &o;
    if (auto* children = field("children")) {
        if (!children->is_array()) throw SceneError(here + ": field 'children': expected a list");
        // Depth counts from 1 at the root and runs on through templates, so this bounds the
        // finished tree and not just one file. An empty list is accepted at the last level.
        if (!children->empty() && t.depth >= kMaxNesting)
            throw SceneError(here + ": field 'children': objects nest deeper than " + std::to_string(kMaxNesting) + " levels");
        // On the stack last first, so that the first comes off first.
        for (auto ch = children->rbegin(); ch != children->rend(); ++ch)
            tasks_.push_back({Task::Kind::Object, t.doc, &*ch, t.file, here + ": child", "", &o, t.depth + 1, t.chain, kNoSlot, kNoSlot});
    }
}

// The limit is a total for created_, not a number to add. Expanding a template or finishing a rest
// creates no object and so costs nothing.
void SceneLoader::runTasks(std::size_t until) {
    while (!tasks_.empty() && created_.size() < until) {
        // Taken off the stack before it runs: the handlers push new tasks, which may move the
        // vector's storage and would leave a reference to its last element dangling.
        const Task t = std::move(tasks_.back());
        tasks_.pop_back();
        switch (t.kind) {
            case Task::Kind::Object: startObject(t); break;
            case Task::Kind::Template: expandTemplate(t); break;
            case Task::Kind::Rest: finishObject(*made_[t.from], t); break;
        }
    }
}

GameObject* SceneLoader::makeAtOnce(Task t) {
    // An index and not a pointer, because made_ grows while the tasks run.
    const std::size_t slot = t.slot = made_.size();
    made_.push_back(nullptr);
    tasks_.push_back(std::move(t));
    runTasks(SIZE_MAX);
    return made_[slot];
}

// Reads the fields of up to `budget` components and returns true once all are read and checked.
// fieldsRead_ keeps the place between calls.
bool SceneLoader::readFields(std::size_t budget) {
    // Compared by subtraction because fieldsRead_ + budget could wrap round for a huge budget.
    // With 10 pending, 4 read and a budget of 3, 6 > 3, so this call stops at 7.
    const std::size_t end = pending_.size() - fieldsRead_ > budget ? fieldsRead_ + budget : pending_.size();
    for (; fieldsRead_ < end; ++fieldsRead_) {
        const PendingComponent& p = pending_[fieldsRead_];
        const std::string where = p.file + ": object '" + p.object->name() + "': component '" + p.type->name + "'";
        LoaderContext ctx(*this, where);
        for (auto& [key, value] : p.json->items()) {
            if (key == "type") continue;
            // Belongs to components in general, so it is handled before the type's own field list
            // is searched.
            if (key == "enabled") {
                if (!value.is_boolean()) ctx.fail("field 'enabled': expected true or false");
                p.component->setEnabled(value.get<bool>());
                continue;
            }
            const FieldInfo* f = nullptr;
            for (auto& fi : p.type->fields)
                if (fi.name == key) { f = &fi; break; }
            if (!f) ctx.fail("unknown field '" + key + "'");
            ctx.pushField(key);
            f->read(p.component, value, ctx);
            ctx.popField();
        }
    }
    if (fieldsRead_ < pending_.size()) return false;
    // Only once every field is read: a reference may name an object read after it.
    for (auto& p : pending_)
        if (auto missing = engine_.missingOnFirstCheck(*p.component, *p.type))
            throw SceneError(p.file + ": object '" + p.object->name() + "': component '" + p.type->name + "': " +
                             *missing);
    // Emptied so that the next template or copy starts from a clean list and does not read these
    // components again.
    pending_.clear();
    fieldsRead_ = 0;
    return true;
}

// Checks the outer shape of the scene and sets up the counters; no object is made until buildStep.
void SceneLoader::beginBuild(const PreparedScene& scene) {
    const SceneDocument& doc = scene.scene;
    const Json& j = *doc.json;
    if (!j.is_object()) throw SceneError(doc.file + ": a scene must be a JSON object");
    for (auto& [k, v] : j.items())
        if (k != "name" && k != "objects") throw SceneError(doc.file + ": unknown key '" + k + "'");
    if (!j.contains("name") || !j["name"].is_string()) throw SceneError(doc.file + ": field 'name': expected a text");
    if (!j.contains("objects") || !j["objects"].is_array()) throw SceneError(doc.file + ": field 'objects': expected a list");
    sceneName_ = j["name"].get<std::string>();
    scene_ = doc;
    // Only the address is kept, so the PreparedScene must stay alive until buildStep returns true.
    preparedTemplates_ = &scene.templates;
    expected_ = scene.objects;
    rootsMade_ = 0;
}

// The budget counts objects in the first phase and components in the second. It must be at least
// 1, or a build with work left makes no progress; SIZE_MAX does everything in one call.
bool SceneLoader::buildStep(std::size_t budget) {
    const Json& roots = (*scene_.json)["objects"];
    if (!tasks_.empty() || rootsMade_ < roots.size()) {
        // Capped so that the sum cannot wrap: 30 objects made and a budget of 10 give 40, and
        // SIZE_MAX stays SIZE_MAX.
        const std::size_t until = created_.size() + std::min(budget, SIZE_MAX - created_.size());
        while (created_.size() < until && (!tasks_.empty() || rootsMade_ < roots.size())) {
            // The next root goes on when the stack is empty, which keeps the roots in file order
            // and each one's subtree complete before the next begins.
            if (tasks_.empty())
                tasks_.push_back({Task::Kind::Object, scene_.json, &roots[rootsMade_++], scene_.file, scene_.file + ": object", "",
                                  nullptr, 1, {}, kNoSlot, kNoSlot});
            runTasks(until);
        }
        // The fields in steps of their own, unless it is all at once.
        if (!tasks_.empty() || rootsMade_ < roots.size() || budget != SIZE_MAX) return false;
    }
    // Reached when all objects exist, which the references in the fields rely on.
    if (!readFields(budget)) return false;
    preparedTemplates_ = nullptr;  // the scene's own: later copies and templates read their files
    return true;
}

// Objects fill the first half and fields the second: 60 of 120 expected objects give 0.25, and 30
// of 40 components give 0.875. The expected count is an estimate, so the first half is capped at
// 0.5.
float SceneLoader::buildProgress() const {
    if (!scene_.json) return 0;
    if (!tasks_.empty() || rootsMade_ < (*scene_.json)["objects"].size())
        return 0.5f * std::min(1.0f, static_cast<float>(created_.size()) / static_cast<float>(std::max<std::size_t>(expected_, 1)));
    return pending_.empty() ? 1.0f : 0.5f + 0.5f * static_cast<float>(fieldsRead_) / static_cast<float>(pending_.size());
}

GameObject* SceneLoader::loadTemplate(const std::string& name) {
    // The task has no document or node yet; expandTemplate finds them. The slot that makeAtOnce
    // sets is handed on to the template's root, which is what comes back here, without a parent.
    GameObject* o = makeAtOnce({Task::Kind::Template, nullptr, nullptr, "", "template '" + name + "'", name, nullptr, 1, {}, kNoSlot, kNoSlot});
    readFields();
    return o;
}

// Builds the object anew from the JSON node it was made from, so changes made to the original
// since then are not carried over. The copy has no parent, whatever the original's was.
GameObject* SceneLoader::copyObject(const GameObject& original) {
    const ObjectSource* src = engine_.sourceOf(original.id());
    if (!src) throw SceneError("object '" + original.name() + "' was not made from a file and cannot be copied");
    GameObject* o = makeAtOnce({Task::Kind::Object, src->document, src->node, src->file, src->file, "", nullptr, 1, {}, kNoSlot, kNoSlot});
    readFields();
    return o;
}

}  // namespace bc
