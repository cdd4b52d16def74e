/*
 * When it starts, goes through the children of its object, picks those whose names end in the
 * suffix and adds a Skidmarks to each that has none, handing on its own three settings.
 */
#include "kit/WheelSkidmarks.h"

#include <string>
#include <string_view>

#include "kit/Skidmarks.h"

namespace bc {

void WheelSkidmarks::describe(Fields<WheelSkidmarks>& f) {
    f.field("width", &WheelSkidmarks::width).field("maxMarks", &WheelSkidmarks::maxMarks)
        .field("minSegment", &WheelSkidmarks::minSegment);
}

void WheelSkidmarks::start() {
    constexpr std::string_view suffix = "WheelCollider";
    const auto children = gameObject().transform().children();
    for (GameObject* child : children) {
        const std::string& n = child->name();
        // The length test must come first: with a name under 13 characters the unsigned
        // subtraction would wrap round to a huge position.
        if (n.size() < suffix.size() || n.compare(n.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
        if (child->getComponent<Skidmarks>()) continue;
        Skidmarks& marks = child->addComponent<Skidmarks>();  // sizes its buffer when it starts
        marks.width = width;
        marks.minSegment = minSegment;
        marks.maxMarks = maxMarks;
    }
}

}  // namespace bc
