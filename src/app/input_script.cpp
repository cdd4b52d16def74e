/*
 * Turns JSON text into timed events and plays them into a running engine. Parsing is strict and
 * stops at the first mistake, then sorts the events by time. Applying walks the sorted list with
 * the cursor next_: axis, button and key events go to the scripted input, while clicks and calls
 * act on objects of the current scene. The cursor only moves forward, so an event is taken once,
 * and a second run needs a script whose cursor is still at the start.
 */
#include "app/input_script.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/assets/text_file.h"
#include "platform/presentation.h"
#include "platform/reflect.h"

namespace bc {
namespace {

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw std::runtime_error(where + ": " + what); }

}  // namespace

InputScript InputScript::load(const std::string& path) {
    return parse(readTextFile(path), path);  // its FileError names the path
}

InputScript InputScript::parse(const std::string& text, const std::string& file) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::exception& e) {  // also a number too large for a double
        fail(file, std::string("not valid JSON: ") + e.what());
    }
    // The order of the tests matters: doc is not const, so doc["events"] on an object without that
    // key would add a null entry, and on a list it would throw.
    if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array())
        fail(file, "expected an object {\"events\": [...]}");
    for (auto& [k, _] : doc.items())
        if (k != "events") fail(file, "unknown key '" + k + "'");

    InputScript s;
    s.file_ = file;
    const Json& list = doc["events"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& e = list[i];
        const std::string where = file + ": event " + std::to_string(i);
        if (!e.is_object()) fail(where, "expected an object");
        InputEvent ev;
        // The sort at the end moves events, so the file position is noted here for messages
        // written while the script plays.
        ev.index = i;
        if (!e.contains("t") || !e["t"].is_number()) fail(where, "field 't': expected a number of seconds");
        ev.t = e["t"].get<double>();
        if (!std::isfinite(ev.t) || ev.t < 0) fail(where, "field 't': expected a time of 0 seconds or more");

        // The field must be present, as operator[] on a const object has no defined result for a
        // missing key. Callers therefore test contains first.
        auto needBool = [&](const char* k) {
            if (!e[k].is_boolean()) fail(where, std::string("field '") + k + "': expected true or false");
            return e[k].get<bool>();
        };
        // Refuses fields that do not belong to the event's kind. It also catches events of two
        // kinds: the branches below take the first kind they find, so one with both "axis" and
        // "key" is read as an axis event and fails here on "key".
        auto allowOnly = [&](std::initializer_list<const char*> keys) {
            for (auto& item : e.items()) {
                const std::string& k = item.key();  // a named reference: clang 14 cannot capture bindings
                if (std::find_if(keys.begin(), keys.end(), [&](const char* a) { return k == a; }) == keys.end())
                    fail(where, "unknown field '" + k + "'");
            }
        };

        if (e.contains("axis")) {
            allowOnly({"t", "axis", "value"});
            ev.kind = InputEvent::Kind::Axis;
            if (!e["axis"].is_string()) fail(where, "field 'axis': expected a name");
            ev.name = e["axis"].get<std::string>();
            if (!e.contains("value") || !e["value"].is_number()) fail(where, "field 'value': expected a number from -1 to 1");
            ev.value = e["value"].get<float>();
            // The range is tested after the conversion to float, so 1.00000001 becomes 1 and
            // passes while 1.1 is refused. The negated form would refuse a NaN too.
            if (!(ev.value >= -1.0f && ev.value <= 1.0f)) fail(where, "field 'value': expected a number from -1 to 1");
        } else if (e.contains("key")) {
            allowOnly({"t", "key", "held", "press"});
            ev.kind = InputEvent::Kind::Key;
            if (!e["key"].is_number_integer()) fail(where, "field 'key': expected a key code");
            ev.key = e["key"].get<int>();
            if (e.contains("press")) ev.press = needBool("press");
            if (e.contains("held")) ev.held = needBool("held");
            // Equal answers mean both fields or neither: true == true and false == false are
            // refused, and one of each passes.
            if (e.contains("press") == e.contains("held")) fail(where, "a key event needs exactly one of 'held' and 'press'");
            if (e.contains("press") && !ev.press) fail(where, "field 'press': only true means anything");
        } else if (e.contains("button")) {
            allowOnly({"t", "button", "held"});
            ev.kind = InputEvent::Kind::Button;
            if (!e["button"].is_string()) fail(where, "field 'button': expected a name");
            ev.name = e["button"].get<std::string>();
            if (!e.contains("held")) fail(where, "field 'held': expected true or false");
            ev.held = needBool("held");
        } else if (e.contains("call")) {
            allowOnly({"t", "call"});
            ev.kind = InputEvent::Kind::Call;
            const Json& c = e["call"];
            if (!c.is_object()) fail(where, "field 'call': expected {\"object\", \"op\", \"arg\"}");
            for (auto& [k, _] : c.items())
                if (k != "object" && k != "op" && k != "arg") fail(where, "field 'call': unknown field '" + k + "'");
            if (!c.contains("object") || !c["object"].is_string()) fail(where, "field 'call.object': expected an object name");
            if (!c.contains("op") || !c["op"].is_string()) fail(where, "field 'call.op': expected an operation name");
            ev.name = c["object"].get<std::string>();
            ev.op = c["op"].get<std::string>();
            if (c.contains("arg")) {
                const Json& a = c["arg"];
                // The order of these tests decides the argument's type. is_number is true for
                // whole numbers as well, so the integer test has to come first: 5 arrives as an
                // int, 5.0 as a float. Without "arg" the event keeps its default argument.
                if (a.is_boolean()) ev.arg = a.get<bool>();
                else if (a.is_number_integer()) {
                    // Read as 64 bits before narrowing, so that 3000000000 is refused instead of
                    // turning into some other int.
                    const auto v = a.get<long long>();
                    if (v < INT32_MIN || v > INT32_MAX) fail(where, "field 'call.arg': number out of range");
                    ev.arg = static_cast<int>(v);
                } else if (a.is_number()) ev.arg = a.get<float>();
                else if (a.is_string()) ev.arg = a.get<std::string>();
                else fail(where, "field 'call.arg': expected a number, true/false or a text");
            }
        } else if (e.contains("click")) {
            allowOnly({"t", "click"});
            ev.kind = InputEvent::Kind::Click;
            if (!e["click"].is_string()) fail(where, "field 'click': expected the name of a button's object");
            ev.name = e["click"].get<std::string>();
        } else {
            fail(where, "expected one of 'axis', 'key', 'button', 'call' or 'click'");
        }
        s.events_.push_back(std::move(ev));
    }
    // Events of the same time keep their order in the file.
    std::stable_sort(s.events_.begin(), s.events_.end(), [](auto& a, auto& b) { return a.t < b.t; });
    return s;
}

// Goes through the components in the object's order and, for each, through the registered types;
// the first type that has the operation and fits the component gets the call. Later components
// with the same operation are not called. What callOperation throws passes to the caller, and
// apply turns a std::invalid_argument into a message with the event's place.
bool callObjectOperation(GameObject& object, const std::string& op, const OpArg& arg) {
    for (auto& c : object.components()) {
        for (auto& [name, type] : ComponentRegistry::instance().types()) {
            if (!type.findOp(op) || !type.isInstance(*c)) continue;
            callOperation(*c, type, op, arg);
            return true;
        }
    }
    return false;
}

// Plays the events that have come due since the last call, in time order. An event between two
// frames waits for the later one: with calls at 2.49 and 2.51, one at 2.5 runs in the second.
// Objects are looked up when their event runs, so a name means the scene loaded at that moment.
void InputScript::apply(double now, Engine& engine, ScriptedInput& input) {
    // Time added up from frames can fall just short of a round value: ten steps of 0.1 give
    // 0.9999999999999999, and an event at 1 must still run in that frame.
    constexpr double kEpsilon = 1e-9;
    auto where = [this](const InputEvent& ev) { return file_ + ": event " + std::to_string(ev.index) + " (t=" + Json(ev.t).dump() + ")"; };
    while (next_ < events_.size() && events_[next_].t <= now + kEpsilon) {
        // The cursor moves on before the event runs, so one that throws is not tried again by a
        // later call.
        const InputEvent& ev = events_[next_++];
        switch (ev.kind) {
            case InputEvent::Kind::Axis: input.setAxis(ev.name, ev.value); break;
            case InputEvent::Kind::Button: input.setButton(ev.name, ev.held); break;
            case InputEvent::Kind::Key:
                if (ev.press) input.pressKey(ev.key);
                else input.setKey(ev.key, ev.held);
                break;
            case InputEvent::Kind::Click: {
                GameObject* o = engine.findByName(ev.name);
                // A missing object and an object without a button both end as null here and share
                // one message.
                UIButton* b = o ? o->getComponent<UIButton>() : nullptr;
                if (!b) throw std::runtime_error(where(ev) + ": no button named '" + ev.name + "' in scene '" + engine.sceneName() + "'");
                b->press();
                break;
            }
            case InputEvent::Kind::Call: {
                GameObject* o = engine.findByName(ev.name);
                if (!o) throw std::runtime_error(where(ev) + ": no object named '" + ev.name + "' in scene '" + engine.sceneName() + "'");
                // The error for an unknown operation is thrown inside this try but is a
                // std::runtime_error, not a std::invalid_argument, so it passes the handler and
                // does not get the event's place twice.
                try {
                    if (!callObjectOperation(*o, ev.op, ev.arg))
                        throw std::runtime_error(where(ev) + ": object '" + ev.name + "' has no operation '" + ev.op + "'");
                } catch (const std::invalid_argument& e) {
                    throw std::runtime_error(where(ev) + ": " + e.what());
                }
                break;
            }
        }
    }
}

}  // namespace bc
