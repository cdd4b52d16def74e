#pragma once
// Components register themselves with their fields and public operations, so that scenes can
// set fields by name and buttons and input scripts can call operations by name.
//
//   static void describe(Fields<MyComponent>& f) {
//       f.field("speed", &MyComponent::speed).required("target", &MyComponent::target)
//        .op("onPause", &MyComponent::onPause);
//   }
//
// Records (plain nested structs) describe their fields the same way. A required reference is
// checked once before the component's first use, so the code that uses it trusts it.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/events.h"
#include "platform/geometry.h"
#include "platform/object.h"

namespace bc {

using Json = nlohmann::json;

// A scene, template or script error; the message names the file, object and field.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a field reader needs from the loader: references and where it is, for messages.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // The object a reference names; throws a SceneError when it names nothing.
    virtual GameObject* resolve(const Json& ref) = 0;
    virtual void pushField(const std::string& name) = 0;
    virtual void popField() = 0;
    [[noreturn]] virtual void fail(const std::string& what) = 0;
};

enum class ArgKind { None, Int, Float, Bool, String };

struct FieldInfo {
    std::string name;
    std::function<void(void* owner, const Json& value, LoadContext& ctx)> read;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component& c, const OpArg& a)> call;
};

// An empty required reference, or a list of them too short: the field's path and what is wrong.
struct MissingReference {
    std::string field;
    std::string problem;
};
using ReferenceCheck = std::function<std::optional<MissingReference>(const void* owner)>;

template <class T>
class Fields;

template <class T>
concept Describable = requires(Fields<T>& f) { T::describe(f); };

template <class T>
struct FieldCodec;

namespace detail {
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};
template <class T> struct IsArray : std::false_type {};
template <class T, std::size_t N> struct IsArray<std::array<T, N>> : std::true_type {};
const char* jsonTypeName(const Json& v);

// A reference field, or a list of them with at least `minEntries` entries, all set.
template <class M>
std::optional<MissingReference> checkReference(const char* name, const M& v, std::size_t minEntries) {
    constexpr const char* kEmpty = "must name an object (it is empty)";
    if constexpr (std::is_pointer_v<M>) {
        if (!v) return MissingReference{name, kEmpty};
    } else {
        static_assert(IsVector<M>::value && std::is_pointer_v<typename M::value_type>,
                      "a required field is a reference or a list of references");
        if (v.size() < minEntries)
            return MissingReference{name, "has " + std::to_string(v.size()) + (v.size() == 1 ? " entry" : " entries") +
                                              ", at least " +
                                              std::to_string(minEntries) + (minEntries == 1 ? " is" : " are") + " needed"};
        for (std::size_t i = 0; i < v.size(); ++i)
            if (!v[i]) return MissingReference{std::string(name) + "[" + std::to_string(i) + "]", kEmpty};
    }
    return std::nullopt;
}
}  // namespace detail

template <class T>
void readField(T& out, const Json& v, LoadContext& ctx) { FieldCodec<T>::read(out, v, ctx); }

template <class T>
class Fields {
public:
    template <class M, class B>
        requires std::is_base_of_v<B, T>
    Fields& field(const char* name, M B::*member) {
        list.push_back({name, [member](void* owner, const Json& v, LoadContext& ctx) {
                            readField(static_cast<T*>(owner)->*member, v, ctx);
                        }});
        // A record's required references are its owner's, under the record's name.
        if constexpr (Describable<M>) {
            Fields<M> record;
            M::describe(record);
            for (auto& check : record.checks)
                checks.push_back([name, member, check](const void* owner) -> std::optional<MissingReference> {
                    auto missing = check(&(static_cast<const T*>(owner)->*member));
                    if (missing) missing->field = std::string(name) + "." + missing->field;
                    return missing;
                });
        }
        return *this;
    }
    // A reference the component cannot do without; a list must have `minEntries` entries.
    template <class M, class B>
        requires std::is_base_of_v<B, T>
    Fields& required(const char* name, M B::*member, std::size_t minEntries = 0) {
        field(name, member);
        checks.push_back([name, member, minEntries](const void* owner) {
            return detail::checkReference(name, static_cast<const T*>(owner)->*member, minEntries);
        });
        return *this;
    }
    Fields& op(const char* name, void (T::*fn)()) {
        ops.push_back({name, ArgKind::None, [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    Fields& op(const char* name, void (T::*fn)(int)) {
        ops.push_back({name, ArgKind::Int, [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<int>(a)); }});
        return *this;
    }
    Fields& op(const char* name, void (T::*fn)(float)) {
        ops.push_back({name, ArgKind::Float, [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<float>(a)); }});
        return *this;
    }
    Fields& op(const char* name, void (T::*fn)(bool)) {
        ops.push_back({name, ArgKind::Bool, [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<bool>(a)); }});
        return *this;
    }
    Fields& op(const char* name, void (T::*fn)(std::string)) {
        ops.push_back({name, ArgKind::String, [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<std::string>(a)); }});
        return *this;
    }
    // Fields and operations of a base class, so that subclasses list them once.
    template <class Base>
    Fields& inherit() {
        Fields<Base> b;
        Base::describe(b);
        for (auto& f : b.list) list.push_back({f.name, [r = f.read](void* owner, const Json& v, LoadContext& ctx) {
                                                   r(static_cast<Base*>(static_cast<T*>(owner)), v, ctx);
                                               }});
        for (auto& o : b.ops) ops.push_back(o);
        for (auto& c : b.checks)
            checks.push_back([c](const void* owner) { return c(static_cast<const Base*>(static_cast<const T*>(owner))); });
        return *this;
    }

    std::vector<FieldInfo> list;
    std::vector<OpInfo> ops;
    std::vector<ReferenceCheck> checks;
};

// Reads every member of a JSON object into a described record; unknown names are errors.
void readDescribed(void* owner, const std::vector<FieldInfo>& fields, const Json& v, LoadContext& ctx);

template <Describable T>
struct FieldCodec<T> {
    static void read(T& out, const Json& v, LoadContext& ctx) {
        static const std::vector<FieldInfo> fields = [] { Fields<T> f; T::describe(f); return f.list; }();
        readDescribed(&out, fields, v, ctx);
    }
};

template <> struct FieldCodec<bool> { static void read(bool& out, const Json& v, LoadContext& ctx); };
template <> struct FieldCodec<int> { static void read(int& out, const Json& v, LoadContext& ctx); };
template <> struct FieldCodec<float> { static void read(float& out, const Json& v, LoadContext& ctx); };
template <> struct FieldCodec<std::string> { static void read(std::string& out, const Json& v, LoadContext& ctx); };
template <> struct FieldCodec<Vec3> { static void read(Vec3& out, const Json& v, LoadContext& ctx); };
template <> struct FieldCodec<Color> { static void read(Color& out, const Json& v, LoadContext& ctx); };
template <> struct FieldCodec<Quat> { static void read(Quat& out, const Json& v, LoadContext& ctx); };  // Euler degrees
template <> struct FieldCodec<GameObject*> { static void read(GameObject*& out, const Json& v, LoadContext& ctx); };
template <> struct FieldCodec<EventList> { static void read(EventList& out, const Json& v, LoadContext& ctx); };

template <class E>
    requires std::is_enum_v<E>
struct FieldCodec<E> {
    static void read(E& out, const Json& v, LoadContext& ctx) {
        int i = 0;
        FieldCodec<int>::read(i, v, ctx);
        out = static_cast<E>(i);
    }
};

template <class C>
    requires std::is_base_of_v<Component, C>
struct FieldCodec<C*> {
    static void read(C*& out, const Json& v, LoadContext& ctx) {
        GameObject* go = nullptr;
        FieldCodec<GameObject*>::read(go, v, ctx);
        if (!go) { out = nullptr; return; }
        out = go->getComponent<C>();
        if (!out) ctx.fail("object '" + go->name() + "' has no component of the type this field needs");
    }
};

template <class T>
struct FieldCodec<std::shared_ptr<T>> {
    static void read(std::shared_ptr<T>& out, const Json& v, LoadContext& ctx) {
        if (!out) out = std::make_shared<T>();
        FieldCodec<T>::read(*out, v, ctx);
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(std::vector<T>& out, const Json& v, LoadContext& ctx) {
        if (!v.is_array()) ctx.fail(std::string("expected a list, found ") + detail::jsonTypeName(v));
        out.clear();
        out.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            ctx.pushField("[" + std::to_string(i) + "]");
            FieldCodec<T>::read(out[i], v[i], ctx);
            ctx.popField();
        }
    }
};

template <class T>
struct FieldCodec<std::map<std::string, T>> {
    static void read(std::map<std::string, T>& out, const Json& v, LoadContext& ctx) {
        if (!v.is_object()) ctx.fail(std::string("expected an object, found ") + detail::jsonTypeName(v));
        out.clear();
        for (auto& [k, e] : v.items()) {
            ctx.pushField(k);
            FieldCodec<T>::read(out[k], e, ctx);
            ctx.popField();
        }
    }
};

template <class T, std::size_t N>
struct FieldCodec<std::array<T, N>> {
    static void read(std::array<T, N>& out, const Json& v, LoadContext& ctx) {
        if (!v.is_array() || v.size() != N)
            ctx.fail("expected a list of " + std::to_string(N) + " entries");
        for (std::size_t i = 0; i < N; ++i) {
            ctx.pushField("[" + std::to_string(i) + "]");
            FieldCodec<T>::read(out[i], v[i], ctx);
            ctx.popField();
        }
    }
};

// One registered component type.
struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::vector<ReferenceCheck> references;
    const OpInfo* findOp(const std::string& op) const {
        for (auto& o : ops) if (o.name == op) return &o;
        return nullptr;
    }
};

class ComponentRegistry {
public:
    static ComponentRegistry& instance();

    template <class T>
    void add(const std::string& name) {
        Fields<T> f;
        if constexpr (Describable<T>) T::describe(f);
        ComponentType t;
        t.name = name;
        if constexpr (!std::is_abstract_v<T>) t.create = [] { return std::make_unique<T>(); };
        t.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        t.fields = std::move(f.list);
        t.ops = std::move(f.ops);
        t.references = std::move(f.checks);
        types_[name] = std::move(t);
        byType_[std::type_index(typeid(T))] = name;
    }
    // For types that cannot carry a describe of their own.
    template <class T>
    void add(const std::string& name, void (*describe)(Fields<T>&)) {
        add<T>(name);
        Fields<T> f;
        describe(f);
        types_[name].fields = std::move(f.list);
        types_[name].ops = std::move(f.ops);
        types_[name].references = std::move(f.checks);
    }
    const ComponentType* find(const std::string& name) const {
        auto it = types_.find(name);
        return it == types_.end() ? nullptr : &it->second;
    }
    const std::map<std::string, ComponentType>& types() const { return types_; }
    // The registered type of exactly this component's class, or null.
    const ComponentType* typeOf(const Component& c) const {
        auto it = byType_.find(std::type_index(typeid(c)));
        return it == byType_.end() ? nullptr : find(it->second);
    }

private:
    std::map<std::string, ComponentType> types_;
    std::map<std::type_index, std::string> byType_;
};

// The first required reference of `c` that is empty (or a list that is short), as
// "field 'F' must name an object (it is empty)"; nothing when all are set.
std::optional<std::string> missingReference(const ComponentType& type, const Component& c);

// Calls a public operation of a component by name; throws std::invalid_argument when the
// operation is unknown or the argument is of the wrong kind.
void callOperation(Component& c, const ComponentType& type, const std::string& op, const OpArg& arg);

}  // namespace bc
