/*
 * Writes one colour into a fixed material slot of the body and of both tyres, through a helper
 * that finds each object's mesh renderer and checks that the slot exists.
 */
#include "game/bike_paint.h"

#include "platform/scene_refs.h"
#include "platform/presentation.h"

namespace bc {

namespace {
void paintMaterial(GameObject& obj, std::size_t index, Color color, const Component& owner, const char* component,
                   const char* field) {
    auto& mesh = needOn<MeshRenderer>(obj, owner, component, field, "MeshRenderer");
    // Index 2 needs three materials, so a mesh with two is reported as having 2 where 3 are
    // needed.
    if (mesh.materials.size() <= index)
        sceneRefMissing(owner, component, field,
                        "names object '" + obj.name() + "', whose mesh has " + std::to_string(mesh.materials.size()) +
                            " materials where " + std::to_string(index + 1) + " are needed");
    mesh.materials[index].color = color;
}
}  // namespace

// The three object pointers are dereferenced unchecked, so none may be null.
void paintBike(GameObject* playerBody, GameObject* tyreFront, GameObject* tyreRear, Color color,
               const Component& owner, const char* component) {
    paintMaterial(*playerBody, 0, color, owner, component, "playerBody");
    paintMaterial(*tyreFront, 2, color, owner, component, "tyreFront");
    paintMaterial(*tyreRear, 2, color, owner, component, "tyreRear");
}

}  // namespace bc
