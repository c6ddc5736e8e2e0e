// Type, field, operation and static lookup by name; JSON conversion of field values.
#include "engine/core/Registry.h"

#include "engine/core/Log.h"

namespace engine {
namespace {

// The list is a function-local static because AddRegistrar runs from the static initialisers of
// other source files, whose order is unspecified; the first caller builds it.
std::vector<Registry::Registrar>& PendingRegistrars() {
    static std::vector<Registry::Registrar> registrars;
    return registrars;
}

}  // namespace

FieldError FieldError::Wanted(std::string_view wanted, const Json& found) {
    return FieldError("wanted " + std::string(wanted) + ", found " + Describe(found));
}

// The base is looked up by name at each call, so a derived type may be registered before its base.
// An empty or unregistered base name gives null, which ends the walks below.
const TypeInfo* TypeInfo::base() const { return baseName.empty() ? nullptr : Registry::Get().Find(baseName); }

// Searches from the type itself towards its bases, so a derived field hides a base field of the
// same name.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const TypeInfo* t = this; t; t = t->base()) {
        for (auto& f : t->fields) {
            if (f.name == field) return &f;
        }
    }
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operation) const {
    for (const TypeInfo* t = this; t; t = t->base()) {
        for (auto& o : t->operations) {
            if (o.name == operation) return &o;
        }
    }
    return nullptr;
}

bool TypeInfo::Is(std::string_view typeName) const {
    for (const TypeInfo* t = this; t; t = t->base()) {
        if (t->name == typeName) return true;
    }
    return false;
}

// The constant result lets TIPTOE_REGISTER initialise a static bool with this call, which is what
// makes it run at static initialisation.
bool Registry::AddRegistrar(Registrar registrar) {
    PendingRegistrars().push_back(registrar);
    return true;
}

Registry& Registry::Get() {
    static Registry registry;
    if (!registry.m_ran) registry.RunRegistrars();
    return registry;
}

void Registry::RunRegistrars() {
    // Set before the loop so that a registrar calling Get() receives this registry instead of
    // starting the run again.
    m_ran = true;
    // Registrars may be added while static objects of other files are still being built.
    for (size_t i = 0; i < PendingRegistrars().size(); ++i) PendingRegistrars()[i](*this);
    // Emptying the list keeps a registrar from running twice and lets RunLateRegistrars take a
    // non-empty list as a sign of new ones.
    PendingRegistrars().clear();
}

// Each TypeInfo has its own heap allocation, so the returned reference and the pointer in m_byType
// hold while the maps grow.
TypeInfo& Registry::AddType(std::string name, std::type_index type) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = type;
    TypeInfo& ref = *info;
    m_types[std::move(name)] = std::move(info);
    m_byType[type] = &ref;
    return ref;
}

const TypeInfo* Registry::Find(std::string_view name) const {
    const_cast<Registry*>(this)->RunLateRegistrars();
    auto it = m_types.find(name);
    return it == m_types.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::Find(std::type_index type) const {
    const_cast<Registry*>(this)->RunLateRegistrars();
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

void Registry::RunLateRegistrars() {
    if (!PendingRegistrars().empty()) RunRegistrars();
}

const StaticInfo* Registry::FindStatic(std::string_view fullName) const {
    const_cast<Registry*>(this)->RunLateRegistrars();
    auto it = m_statics.find(fullName);
    return it == m_statics.end() ? nullptr : &it->second;
}

std::vector<const TypeInfo*> Registry::types() const {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : m_types) out.push_back(info.get());
    return out;
}

void Registry::ResetStatics() {
    // Brings in statics still waiting to be registered, so they are reset too.
    RunLateRegistrars();
    for (auto& [name, s] : m_statics) s.reset();
}

bool Registry::CallOperation(GameObject& object, std::string_view classDotOperation, const std::string& argument) {
    // Splits at the last dot: "A.B.Open" gives class "A.B" and operation "Open".
    auto dot = classDotOperation.rfind('.');
    if (dot == std::string_view::npos) {
        Log::Error("operation \"" + std::string(classDotOperation) + "\" on object \"" + object.name +
                   "\": wanted \"Class.Operation\"");
        return false;
    }
    std::string_view className = classDotOperation.substr(0, dot);
    std::string_view operationName = classDotOperation.substr(dot + 1);
    for (size_t i = 0; i < object.components().size(); ++i) {
        Component& component = *object.components()[i];
        const TypeInfo* info = component.typeInfo();
        // Is() also accepts base names, so a call may name a base class and reach a derived
        // component.
        if (!info || !info->Is(className)) continue;
        const OperationInfo* operation = info->FindOperation(operationName);
        // Only the first component of a matching class is considered; if it lacks the operation,
        // the search ends in the "not found" error.
        if (!operation) break;
        try {
            operation->call(component, argument);
            return true;
        } catch (const std::exception& error) {
            Component::ReportFault(component, std::string(operationName), error);
            return false;
        }
    }
    Log::Error("operation \"" + std::string(classDotOperation) + "\" not found on object \"" + object.name + "\"");
    return false;
}

double ReadFiniteNumber(const Json& j) {
    if (!j.is_number()) throw FieldError::Wanted("a number", j);
    double d = j.get<double>();
    if (!std::isfinite(d)) throw FieldError::Wanted("a finite number", j);
    return d;
}

float ReadFloat(const Json& j) {
    double d = ReadFiniteNumber(j);
    // Compared as double before the cast, because converting an out-of-range double to float is
    // undefined: 4e38 exceeds about 3.4e38 and is refused.
    if (std::abs(d) > double(std::numeric_limits<float>::max()))
        throw FieldError::Wanted("a number within a float's range", j);
    return static_cast<float>(d);
}

template <int N>
glm::vec<N, float> ReadVector(const Json& j) {
    static const char* kWanted[] = {"", "", "[x, y]", "[x, y, z]", "[x, y, z, w] or [r, g, b]"};
    bool sizeOk = j.is_array() && (j.size() == size_t(N) || (N == 4 && j.size() == 3));
    if (!sizeOk) throw FieldError::Wanted(kWanted[N], j);
    // Starts at all ones so that a three-element colour keeps alpha 1: [0.2, 0.4, 0.6] becomes
    // (0.2, 0.4, 0.6, 1).
    glm::vec<N, float> v(1.0f);
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number() || !std::isfinite(j[i].get<double>())) throw FieldError::Wanted(kWanted[N], j);
        if (std::abs(j[i].get<double>()) > double(std::numeric_limits<float>::max())) {
            throw FieldError::Wanted(std::string(kWanted[N]) + " within a float's range", j);
        }
        v[int(i)] = j[i].get<float>();
    }
    return v;
}
// The header only declares ReadVector, so other source files link against these instantiations;
// another size needs its own line here.
template glm::vec<2, float> ReadVector<2>(const Json&);
template glm::vec<3, float> ReadVector<3>(const Json&);
template glm::vec<4, float> ReadVector<4>(const Json&);

glm::quat FieldCodec<glm::quat>::Read(const Json& j, RefResolver&) {
    if (j.is_array() && j.size() == 3) return Transform::EulerToQuat(ReadVector<3>(j));
    // The size is checked here because ReadVector<4> would also accept three elements.
    if (!j.is_array() || j.size() != 4) throw FieldError::Wanted("[x, y, z, w] or Euler degrees [x, y, z]", j);
    glm::vec4 v = ReadVector<4>(j);
    // The glm constructor takes w first, while the JSON order is x, y, z, w.
    glm::quat q(v.w, v.x, v.y, v.z);
    float length = glm::length(q);
    // A near-zero length has no usable direction to divide by. Other lengths are normalised: [0,
    // 0, 0, 2] becomes [0, 0, 0, 1].
    if (length < 1e-6f) throw FieldError::Wanted("a non-zero quaternion", j);
    return q / length;
}

GameObject* ReadObjectRef(const Json& j, RefResolver& resolver) {
    if (j.is_null()) return nullptr;
    // The order matters: the type is tested before the string is read, and emptiness before its
    // first character.
    if (!j.is_string() || j.get<std::string>().empty() || j.get<std::string>()[0] != '@') {
        throw FieldError::Wanted("a reference \"@Name\" or null", j);
    }
    std::string name = j.get<std::string>().substr(1);
    GameObject* object = resolver.FindObject(name);
    if (!object) throw FieldError("no object named \"" + name + "\"");
    return object;
}

// Stores just the object's name, so reading it back depends on the resolver finding the same
// object by that name.
Json WriteObjectRef(const GameObject* object) { return object ? Json("@" + object->name) : Json(nullptr); }

// Supplies the class name for the codec's "has no ..." error, with a general phrase when the type
// is not registered.
std::string ComponentTypeName(std::type_index type) {
    const TypeInfo* info = Registry::Get().Find(type);
    return info ? info->name : std::string("component of that type");
}

}  // namespace engine
