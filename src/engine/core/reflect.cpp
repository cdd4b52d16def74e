/*
 * Turns parsed JSON into field values and event calls, and runs named operations on components.
 * readDescribed matches each key of an object to a described field and hands the value to that
 * field's reader, which checks it. Compound codecs build on the simpler ones, and pushField and
 * popField around a nested read keep the context's path in step with the value being read.
 * Rejections while loading go through ctx.fail, which has to throw, as the code after it relies on
 * the check having passed. callOperation takes an OpArg instead and throws std::invalid_argument
 * itself.
 */
#include "platform/reflect.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/services.h"

namespace bc {

const char* detail::jsonTypeName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "true or false";
        case Json::value_t::string: return "a text";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "a whole number";
        case Json::value_t::number_float: return "a number";
        default: return "an unreadable value";
    }
}

namespace {
[[noreturn]] void expected(const char* what, const Json& v, LoadContext& ctx) {
    ctx.fail(std::string("expected ") + what + ", found " + detail::jsonTypeName(v));
    throw std::logic_error("a load context's fail returned");  // it must throw; never fall through
}
}  // namespace

// Only keys present in the JSON are read, so a field that is left out keeps the value the owner
// already had. An unknown key is an error and is not skipped, and `f` can be dereferenced below
// only because fail does not return.
void readDescribed(void* owner, const std::vector<FieldInfo>& fields, const Json& v, LoadContext& ctx) {
    if (!v.is_object()) expected("an object", v, ctx);
    for (auto& [key, value] : v.items()) {
        const FieldInfo* f = nullptr;
        for (auto& fi : fields)
            if (fi.name == key) { f = &fi; break; }
        if (!f) ctx.fail("unknown field '" + key + "'");
        ctx.pushField(key);
        f->read(owner, value, ctx);
        ctx.popField();
    }
}

void FieldCodec<bool>::read(bool& out, const Json& v, LoadContext& ctx) {
    if (!v.is_boolean()) expected("true or false", v, ctx);
    out = v.get<bool>();
}

void FieldCodec<int>::read(int& out, const Json& v, LoadContext& ctx) {
    if (!v.is_number_integer()) expected("a whole number", v, ctx);
    // Read wide first, so that 2147483648 is still seen as too large before the cast to int would
    // change it.
    const auto i = v.get<long long>();
    if (i < INT32_MIN || i > INT32_MAX) ctx.fail("number out of range");
    out = static_cast<int>(i);
}

void FieldCodec<float>::read(float& out, const Json& v, LoadContext& ctx) {
    if (!v.is_number()) expected("a number", v, ctx);
    const double d = v.get<double>();
    // The limit lies a little under the largest float, about 3.4e38, so the cast below cannot
    // overflow; 1e39 is refused. Whole numbers got this far too, so 2 is read as 2.0.
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) ctx.fail("number out of range");
    out = static_cast<float>(d);
}

void FieldCodec<std::string>::read(std::string& out, const Json& v, LoadContext& ctx) {
    if (!v.is_string()) expected("a text", v, ctx);
    out = v.get<std::string>();
}

void FieldCodec<Vec3>::read(Vec3& out, const Json& v, LoadContext& ctx) {
    if (!v.is_array() || v.size() != 3) expected("a list of three numbers", v, ctx);
    for (int i = 0; i < 3; ++i) {
        ctx.pushField("[" + std::to_string(i) + "]");
        FieldCodec<float>::read(out[i], v[i], ctx);
        ctx.popField();
    }
}

void FieldCodec<Color>::read(Color& out, const Json& v, LoadContext& ctx) {
    // A text must be a colour that parseHtmlColor accepts; anything else has to be a list with all
    // four channels, alpha included.
    if (v.is_string()) {
        if (!parseHtmlColor(v.get<std::string>(), out)) ctx.fail("expected a colour text \"#RRGGBBAA\"");
        return;
    }
    if (!v.is_array() || v.size() != 4) expected("a list of four numbers (red, green, blue, alpha)", v, ctx);
    float* c[4] = {&out.r, &out.g, &out.b, &out.a};
    for (int i = 0; i < 4; ++i) {
        ctx.pushField("[" + std::to_string(i) + "]");
        FieldCodec<float>::read(*c[i], v[i], ctx);
        ctx.popField();
    }
}

// The JSON holds three Euler angles, not the four quaternion components, so a list of four is
// refused by the Vec3 codec.
void FieldCodec<Quat>::read(Quat& out, const Json& v, LoadContext& ctx) {
    Vec3 e;
    FieldCodec<Vec3>::read(e, v, ctx);
    out = fromEuler(e);
}

void FieldCodec<GameObject*>::read(GameObject*& out, const Json& v, LoadContext& ctx) { out = ctx.resolve(v); }

// Replaces the whole list. Each entry is checked in full while loading: target, component type,
// operation, argument, and last whether the target has that component. A misspelt name therefore
// fails here and not when the event fires. An entry with component AudioSource and op Play passes
// without an "arg" if its target carries an AudioSource; with an "arg" it is refused.
void FieldCodec<EventList>::read(EventList& out, const Json& v, LoadContext& ctx) {
    if (!v.is_array()) expected("a list of calls", v, ctx);
    out.calls.clear();
    for (std::size_t i = 0; i < v.size(); ++i) {
        ctx.pushField("[" + std::to_string(i) + "]");
        const Json& c = v[i];
        if (!c.is_object()) expected("a call {\"target\", \"component\", \"op\", \"arg\"}", c, ctx);
        for (auto& [k, _] : c.items())
            if (k != "target" && k != "component" && k != "op" && k != "arg") ctx.fail("unknown key '" + k + "'");
        EventCall call;
        if (!c.contains("target")) ctx.fail("a call needs a \"target\"");
        ctx.pushField("target");
        GameObject* target = ctx.resolve(c["target"]);
        ctx.popField();
        if (!target) ctx.fail("a call needs a target object");
        // The id is stored instead of the pointer, so the call itself holds no pointer to the
        // object.
        call.target = target->id();
        if (!c.contains("component") || !c["component"].is_string()) ctx.fail("a call needs a \"component\" type name");
        if (!c.contains("op") || !c["op"].is_string()) ctx.fail("a call needs an \"op\" name");
        call.component = c["component"].get<std::string>();
        call.op = c["op"].get<std::string>();
        const ComponentType* t = ComponentRegistry::instance().find(call.component);
        if (!t) ctx.fail("unknown component '" + call.component + "'");
        const OpInfo* op = t->findOp(call.op);
        if (!op) ctx.fail("component '" + call.component + "' has no operation '" + call.op + "'");
        const Json* arg = c.contains("arg") ? &c["arg"] : nullptr;
        // `arg` is null when the key is missing, so each branch that needs one tests for it before
        // dereferencing. The type of the local `x` decides which alternative call.arg holds.
        switch (op->arg) {
            case ArgKind::None:
                if (arg) ctx.fail("operation '" + call.op + "' takes no argument");
                break;
            case ArgKind::Int: { int x = 0; if (!arg) ctx.fail("operation '" + call.op + "' needs a whole number"); ctx.pushField("arg"); FieldCodec<int>::read(x, *arg, ctx); ctx.popField(); call.arg = x; break; }
            case ArgKind::Float: { float x = 0; if (!arg) ctx.fail("operation '" + call.op + "' needs a number"); ctx.pushField("arg"); FieldCodec<float>::read(x, *arg, ctx); ctx.popField(); call.arg = x; break; }
            case ArgKind::Bool: { bool x = false; if (!arg) ctx.fail("operation '" + call.op + "' needs true or false"); ctx.pushField("arg"); FieldCodec<bool>::read(x, *arg, ctx); ctx.popField(); call.arg = x; break; }
            case ArgKind::String: { std::string x; if (!arg) ctx.fail("operation '" + call.op + "' needs a text"); ctx.pushField("arg"); FieldCodec<std::string>::read(x, *arg, ctx); ctx.popField(); call.arg = x; break; }
        }
        bool has = false;
        // The target's components must exist before this entry is read, since the type is looked
        // for among them now.
        for (auto& comp : target->components()) has = has || t->isInstance(*comp);
        if (!has) ctx.fail("object '" + target->name() + "' has no component '" + call.component + "'");
        out.calls.push_back(std::move(call));
        ctx.popField();
    }
}

ComponentRegistry& ComponentRegistry::instance() {
    static ComponentRegistry r;
    return r;
}

// Stops at the first reference that a check reports; an empty result means that none did.
std::optional<std::string> missingReference(const ComponentType& type, const Component& c) {
    // The field readers take the component at its own address, as the loader passes it.
    const void* owner = &c;
    for (auto& check : type.references)
        if (auto missing = check(owner)) return "field '" + missing->field + "' " + missing->problem;
    return std::nullopt;
}

void callOperation(Component& c, const ComponentType& type, const std::string& op, const OpArg& arg) {
    const OpInfo* info = type.findOp(op);
    if (!info) throw std::invalid_argument("component '" + type.name + "' has no operation '" + op + "'");
    // A copy, so that it can be widened. That goes one way: an int 3 given to a Float operation
    // becomes 3.0f, while a float 3.0 given to an Int operation is refused below.
    OpArg a = arg;
    // A whole number serves where a number is asked for.
    if (info->arg == ArgKind::Float && std::holds_alternative<int>(a)) a = static_cast<float>(std::get<int>(a));
    const bool ok = (info->arg == ArgKind::None && std::holds_alternative<std::monostate>(a)) ||
                    (info->arg == ArgKind::Int && std::holds_alternative<int>(a)) ||
                    (info->arg == ArgKind::Float && std::holds_alternative<float>(a)) ||
                    (info->arg == ArgKind::Bool && std::holds_alternative<bool>(a)) ||
                    (info->arg == ArgKind::String && std::holds_alternative<std::string>(a));
    if (!ok) {
        // Indexed by the value of ArgKind, so the order here must follow the enum: None, Int,
        // Float, Bool, String.
        static const char* names[] = {"no argument", "a whole number", "a number", "true or false", "a text"};
        throw std::invalid_argument("operation '" + op + "' of '" + type.name + "' takes " + names[static_cast<int>(info->arg)]);
    }
    info->call(c, a);
}

}  // namespace bc
