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
    // Creates the scene's objects with their fields read; waking them is the engine's job.
    std::vector<GameObject*> build(const PreparedScene& scene);
    // The same a part at a time: begin, then steps until one says it is done. A step makes
    // objects (a root with all its children at a time) until `budget` more have been made, or
    // reads the fields of up to `budget` components once every object is made.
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

    // `depth` is the object's level, 1 for a root.
    GameObject* createObject(const std::shared_ptr<const Json>& doc, const Json& node, const std::string& file,
                             GameObject* parent, const std::string& where, int depth);
    GameObject* expandTemplate(const std::string& name, GameObject* parent, int depth, const std::string& where);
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
    SceneDocument scene_;          // the one being built
    std::size_t rootsMade_ = 0, fieldsRead_ = 0;
    std::vector<std::string> templateChain_;  // the templates being expanded, outermost first
};

}  // namespace bc
