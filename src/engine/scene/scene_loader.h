#pragma once
// Builds objects from scene and template files (JSON). A scene file:
//
//   {"name": "Game Play", "objects": [OBJECT, ...]}
//
// OBJECT: {"name": "Bike", "id": "bike", "tag": "Player", "active": true,
//          "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z],
//          "template": "NAME",            (start from assets/templates/NAME.json)
//          "components": [{"type": "RigidBody", "enabled": true, "mass": 200, ...}],
//          "children": [OBJECT, ...]}
//
// A reference to an object is {"ref": "id"}, where the id is the object's "id" or, without
// one, its name; null leaves the field empty. Every error names the file, object and field.
// Objects nest at most kMaxNesting deep, and a template may not contain itself.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_loop.h"
#include "platform/reflect.h"

namespace bc {

// Where an object came from, so that it can be copied later.
struct ObjectSource {
    std::shared_ptr<const Json> document;
    const Json* node = nullptr;
    std::string file;
    std::string id;
};

struct SceneDocument {
    std::shared_ptr<const Json> json;
    std::string file;
};

// A scene file and every template it names, read and parsed (on any thread): what the loader
// makes the scene's objects from. A template that could not be read is left out, for the build
// to fail on with the object and field that name it.
struct PreparedScene {
    SceneDocument scene;
    std::map<std::string, std::shared_ptr<const Json>> templates;  // by name
    std::size_t objects = 0;  // about as many as the scene will have, for a build's progress
};
// Throws SceneError naming the file when the scene file cannot be read or parsed.
PreparedScene prepareScene(const std::string& path, const std::string& assetDir);

class SceneLoader {
public:
    // Far beyond the few levels the game's scenes use, far short of the stack's end.
    static constexpr int kMaxNesting = 64;

    explicit SceneLoader(EngineLoop& engine) : engine_(engine) {}

    static SceneDocument readSceneFile(const std::string& path);
    static SceneDocument parse(const std::string& text, const std::string& file);
    // Creates the scene's objects with their fields read, a part at a time (waking them is the
    // engine's job): begin, then steps until one says it is done. A step makes objects until
    // `budget` more have been made, or reads the fields of up to `budget` components once every
    // object is made; with no budget (SIZE_MAX) one step does it all. `scene` stays until the
    // last step.
    void beginBuild(const PreparedScene& scene);
    bool buildStep(std::size_t budget);
    // How far the steps have come, 0 to 1.
    float buildProgress() const;
    // assets/templates/NAME.json, as a new root object.
    GameObject* loadTemplate(const std::string& name);
    GameObject* copyObject(const GameObject& original);
    const std::string& sceneName() const { return sceneName_; }
    const std::vector<GameObject*>& created() const { return created_; }

private:
    struct PendingComponent {
        Component* component;
        const ComponentType* type;
        const Json* json;
        GameObject* object;
        std::string file;
    };

    static constexpr std::size_t kNoSlot = SIZE_MAX;
    // One part of making objects. The parts wait on a stack and come off it in the order a
    // walk of the files, depth first, meets them, so that a build in steps makes what a build
    // at once makes.
    struct Task {
        // An object's node; the template it names; the rest of that node, on the template's object.
        enum class Kind { Object, Template, Rest } kind;
        std::shared_ptr<const Json> doc;
        const Json* node;
        std::string file;
        std::string where;         // what an error in the node (or the template's name) names
        std::string templateName;
        GameObject* parent;
        int depth;                       // the object's level, 1 for a root
        std::vector<std::string> chain;  // the templates being expanded around it, outermost first
        std::size_t slot;                // where the object made goes, or kNoSlot
        std::size_t from;                // Rest: the slot of the template's object
    };
    void startObject(const Task& t);
    void expandTemplate(const Task& t);
    void finishObject(GameObject& o, const Task& t);
    // Runs parts until none is left or `until` objects have been made.
    void runTasks(std::size_t until);
    // The object `t` makes, with all it holds.
    GameObject* makeAtOnce(Task t);
    // Reads the fields of up to `budget` more components; true once all are read and every
    // required reference is set.
    bool readFields(std::size_t budget = SIZE_MAX);
    GameObject* resolveId(const std::string& id, const std::string& where) const;

    friend class LoaderContext;
    EngineLoop& engine_;
    std::string sceneName_;
    std::vector<PendingComponent> pending_;
    std::map<std::string, std::vector<GameObject*>> ids_;
    std::vector<GameObject*> created_;
    std::vector<std::shared_ptr<const Json>> templateDocs_;
    const std::map<std::string, std::shared_ptr<const Json>>* preparedTemplates_ = nullptr;
    SceneDocument scene_;  // the one being built
    std::size_t rootsMade_ = 0, fieldsRead_ = 0, expected_ = 0;
    std::vector<Task> tasks_;
    std::vector<GameObject*> made_;  // by slot
};

}  // namespace bc
