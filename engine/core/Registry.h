// The registry: component classes by type name, their fields, their public operations and
// the class-level statics, so scene files, buttons, flowcharts and scenarios reach them by
// name. Each component's .cpp registers itself:
//
//   TIPTOE_REGISTER(Door) {
//       registry.Type<Door>("Door")
//           .Field("speed", &Door::speed)
//           .Operation("Open", &Door::Open);
//       registry.Static("Door.IsOpen", &Door::IsOpen);
//   }
//
// Field values convert from and to JSON: bool, int32_t, float, std::string, glm::vec2/3/4,
// glm::quat ([x,y,z,w], or [x,y,z] Euler degrees), GameObject*, Transform*, any Component*
// ("@Name", or null), and std::vector of these.
#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Transform.h"

namespace engine {

// A value that does not fit its field: "wanted a number, found \"fast\"".
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    static FieldError Wanted(std::string_view wanted, const Json& found);
};

// Finds the object a "@Name" reference names: the scene being loaded, or the current one.
class RefResolver {
public:
    virtual ~RefResolver() = default;
    virtual GameObject* FindObject(std::string_view nameOrPath) = 0;
};

struct FieldInfo {
    std::string name;
    bool isReference = false;  // set after every object of a scene exists
    bool optional = false;     // a reference the component does without when left null
    std::function<void(Component&, const Json&, RefResolver&)> set;  // throws FieldError
    std::function<Json(const Component&)> get;
};

struct OperationInfo {
    std::string name;
    bool takesArgument = false;
    std::function<void(Component&, const std::string&)> call;
};

struct StaticInfo {
    std::string name;                      // "Class.field"
    std::function<void(const Json&)> set;  // throws FieldError
    std::function<Json()> get;
    std::function<void()> reset;  // back to false / 0
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::string baseName;  // fields and operations of the base type are found too
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* FindField(std::string_view field) const;
    const OperationInfo* FindOperation(std::string_view operation) const;
    const TypeInfo* base() const;
    // This type or one of its bases is named so.
    bool Is(std::string_view typeName) const;
};

// JSON conversion of one field type; specialised below for every supported type.
template <class V, class Enable = void>
struct FieldCodec;

template <class T>
class TypeBuilder;

class Registry {
public:
    static Registry& Get();

    template <class T>
    TypeBuilder<T> Type(std::string name);
    template <class V>
    void Static(std::string fullName, V* variable);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    const StaticInfo* FindStatic(std::string_view fullName) const;
    std::vector<const TypeInfo*> types() const;
    const std::map<std::string, StaticInfo, std::less<>>& statics() const { return m_statics; }
    // Every static back to false / 0 (tests; the application starts so).
    void ResetStatics();

    // "Class.Operation" on an object: finds the component of that class and runs it.
    // Faults are logged; false when the operation could not be found or failed.
    bool CallOperation(GameObject& object, std::string_view classDotOperation, const std::string& argument);

    using Registrar = void (*)(Registry&);
    static bool AddRegistrar(Registrar registrar);

private:
    TypeInfo& AddType(std::string name, std::type_index type);
    void RunRegistrars();
    void RunLateRegistrars();
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> m_types;
    std::map<std::type_index, TypeInfo*> m_byType;
    std::map<std::string, StaticInfo, std::less<>> m_statics;
    bool m_ran = false;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    template <class B>
    TypeBuilder& Base(std::string baseName) {
        static_assert(std::is_base_of_v<B, T>);
        m_info.baseName = std::move(baseName);
        return *this;
    }

    // The member may be the type's own or a base class's (a family sharing one implementation).
    template <class V, class C>
    TypeBuilder& Field(std::string name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        using Codec = FieldCodec<V>;
        FieldInfo f;
        f.name = std::move(name);
        f.isReference = Codec::kIsReference;
        f.set = [member](Component& c, const Json& j, RefResolver& r) {
            static_cast<T&>(c).*member = Codec::Read(j, r);
        };
        f.get = [member](const Component& c) { return Codec::Write(static_cast<const T&>(c).*member); };
        m_info.fields.push_back(std::move(f));
        return *this;
    }

    // A field read and written through the component (a setter that must react).
    template <class V>
    TypeBuilder& Property(std::string name, std::function<V(const T&)> get, std::function<void(T&, V)> set) {
        using Codec = FieldCodec<V>;
        FieldInfo f;
        f.name = std::move(name);
        f.isReference = Codec::kIsReference;
        f.set = [set](Component& c, const Json& j, RefResolver& r) { set(static_cast<T&>(c), Codec::Read(j, r)); };
        f.get = [get](const Component& c) { return Codec::Write(get(static_cast<const T&>(c))); };
        m_info.fields.push_back(std::move(f));
        return *this;
    }

    // Marks the field just added as one the component does without (the validator skips it
    // when null).
    TypeBuilder& Optional() {
        if (!m_info.fields.empty()) m_info.fields.back().optional = true;
        return *this;
    }

    TypeBuilder& Operation(std::string name, void (T::*fn)()) {
        m_info.operations.push_back(
            {std::move(name), false, [fn](Component& c, const std::string&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    TypeBuilder& Operation(std::string name, void (T::*fn)(const std::string&)) {
        m_info.operations.push_back(
            {std::move(name), true, [fn](Component& c, const std::string& a) { (static_cast<T&>(c).*fn)(a); }});
        return *this;
    }
    TypeBuilder& Operation(std::string name, void (T::*fn)(std::string)) {
        m_info.operations.push_back(
            {std::move(name), true, [fn](Component& c, const std::string& a) { (static_cast<T&>(c).*fn)(a); }});
        return *this;
    }

private:
    TypeInfo& m_info;
};

template <class T>
TypeBuilder<T> Registry::Type(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    TypeInfo& info = AddType(std::move(name), typeid(T));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    }
    if constexpr (std::is_base_of_v<Behaviour, T> && !std::is_same_v<Behaviour, T>) {
        info.baseName = "Behaviour";
    }
    return TypeBuilder<T>(info);
}

template <class V>
void Registry::Static(std::string fullName, V* variable) {
    StaticInfo s;
    s.name = fullName;
    s.set = [variable](const Json& j) {
        struct NoRefs : RefResolver {
            GameObject* FindObject(std::string_view) override { return nullptr; }
        } none;
        *variable = FieldCodec<V>::Read(j, none);
    };
    s.get = [variable] { return FieldCodec<V>::Write(*variable); };
    s.reset = [variable] { *variable = V{}; };
    m_statics[std::move(fullName)] = std::move(s);
}

// ---- codecs ----

template <>
struct FieldCodec<bool> {
    static constexpr bool kIsReference = false;
    static bool Read(const Json& j, RefResolver&) {
        if (!j.is_boolean()) throw FieldError::Wanted("true or false", j);
        return j.get<bool>();
    }
    static Json Write(bool v) { return v; }
};

template <>
struct FieldCodec<int32_t> {
    static constexpr bool kIsReference = false;
    static int32_t Read(const Json& j, RefResolver&) {
        if (j.is_boolean()) return j.get<bool>() ? 1 : 0;
        // A number past the int32 range would wrap (or be undefined when cast): refuse it.
        constexpr double kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
        if (j.is_number_unsigned() && j.get<uint64_t>() <= uint64_t(kMax)) return j.get<int32_t>();
        if (j.is_number_integer() && !j.is_number_unsigned() && j.get<int64_t>() >= int64_t(kMin) &&
            j.get<int64_t>() <= int64_t(kMax)) {
            return j.get<int32_t>();
        }
        if (j.is_number_float()) {
            double d = j.get<double>();
            if (std::isfinite(d) && d == std::floor(d) && d >= kMin && d <= kMax) return static_cast<int32_t>(d);
        }
        throw FieldError::Wanted("a whole number", j);
    }
    static Json Write(int32_t v) { return v; }
};

double ReadFiniteNumber(const Json& j);
// A finite number a float holds: 1e39 would silently become infinity.
float ReadFloat(const Json& j);

template <>
struct FieldCodec<float> {
    static constexpr bool kIsReference = false;
    static float Read(const Json& j, RefResolver&) { return ReadFloat(j); }
    static Json Write(float v) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static constexpr bool kIsReference = false;
    static std::string Read(const Json& j, RefResolver&) {
        if (!j.is_string()) throw FieldError::Wanted("a string", j);
        return j.get<std::string>();
    }
    static Json Write(const std::string& v) { return v; }
};

// [x, y] / [x, y, z] / [x, y, z, w]; a colour vec4 also takes [r, g, b] with alpha 1.
template <int N>
glm::vec<N, float> ReadVector(const Json& j);

template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    static constexpr bool kIsReference = false;
    static glm::vec<N, float> Read(const Json& j, RefResolver&) { return ReadVector<N>(j); }
    static Json Write(const glm::vec<N, float>& v) {
        Json out = Json::array();
        for (int i = 0; i < N; ++i) out.push_back(v[i]);
        return out;
    }
};

template <>
struct FieldCodec<glm::quat> {
    static constexpr bool kIsReference = false;
    static glm::quat Read(const Json& j, RefResolver&);
    static Json Write(const glm::quat& q) { return Json::array({q.x, q.y, q.z, q.w}); }
};

GameObject* ReadObjectRef(const Json& j, RefResolver& resolver);
Json WriteObjectRef(const GameObject* object);
std::string ComponentTypeName(std::type_index type);

template <>
struct FieldCodec<GameObject*> {
    static constexpr bool kIsReference = true;
    static GameObject* Read(const Json& j, RefResolver& r) { return ReadObjectRef(j, r); }
    static Json Write(const GameObject* o) { return WriteObjectRef(o); }
};

template <class C>
struct FieldCodec<C*, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static constexpr bool kIsReference = true;
    static C* Read(const Json& j, RefResolver& r) {
        GameObject* object = ReadObjectRef(j, r);
        if (!object) return nullptr;
        if (C* c = object->GetComponent<C>()) return c;
        throw FieldError("object \"" + object->name + "\" has no " + ComponentTypeName(typeid(C)));
    }
    static Json Write(const C* c) { return WriteObjectRef(c ? &c->gameObject() : nullptr); }
};

template <class V>
struct FieldCodec<std::vector<V>> {
    static constexpr bool kIsReference = FieldCodec<V>::kIsReference;
    static std::vector<V> Read(const Json& j, RefResolver& r) {
        if (!j.is_array()) throw FieldError::Wanted("a list", j);
        std::vector<V> out;
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                out.push_back(FieldCodec<V>::Read(j[i], r));
            } catch (const FieldError& e) {
                throw FieldError("element " + std::to_string(i) + ": " + e.what());
            }
        }
        return out;
    }
    static Json Write(const std::vector<V>& v) {
        Json out = Json::array();
        for (auto& e : v) out.push_back(FieldCodec<V>::Write(e));
        return out;
    }
};

}  // namespace engine

#define TIPTOE_CONCAT_INNER(a, b) a##b
#define TIPTOE_CONCAT(a, b) TIPTOE_CONCAT_INNER(a, b)
// Registers types, fields, operations and statics once, before the registry is first read.
// Write it in the namespace of the class; a class whose private fields are registered names
// the same tag with TIPTOE_REGISTERED(Tag) inside its body.
#define TIPTOE_REGISTER(Tag)                                                    \
    void TIPTOE_CONCAT(TiptoeRegister_, Tag)(::engine::Registry & registry);    \
    [[maybe_unused]] static const bool TIPTOE_CONCAT(kTiptoeRegistered_, Tag) = \
        ::engine::Registry::AddRegistrar(&TIPTOE_CONCAT(TiptoeRegister_, Tag)); \
    void TIPTOE_CONCAT(TiptoeRegister_, Tag)([[maybe_unused]] ::engine::Registry & registry)
