// Component callbacks run through Invoke, so a configuration fault ends only that callback.
#include "engine/core/Component.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

namespace engine {

// Runs component callbacks behind one try block, switches Behaviours on and off, and registers the
// properties of Behaviour and Transform by name. Invoke picks the virtual method from the enum
// value; if that throws a std::exception, ReportFault logs it under the object's name, the
// registered type name and the text from CallbackName. Routines are handed to the current engine,
// tagged with both the object's id and the component.
const char* CallbackName(Callback callback) {
    switch (callback) {
    case Callback::Awake: return "Awake";
    case Callback::OnEnable: return "OnEnable";
    case Callback::Start: return "Start";
    case Callback::Update: return "Update";
    case Callback::FixedUpdate: return "FixedUpdate";
    case Callback::OnTriggerEnter: return "OnTriggerEnter";
    case Callback::OnTriggerStay: return "OnTriggerStay";
    case Callback::OnTriggerExit: return "OnTriggerExit";
    case Callback::OnDisable: return "OnDisable";
    case Callback::OnDestroy: return "OnDestroy";
    }
    return "?";
}

Transform& Component::transform() const { return m_gameObject->transform(); }

// typeid of *this gives the most derived class, so a component reached through a base reference is
// still looked up under its own type.
const TypeInfo* Component::typeInfo() const { return Registry::Get().Find(std::type_index(typeid(*this))); }

std::string_view Component::typeName() const {
    const TypeInfo* info = typeInfo();
    return info ? std::string_view(info->name) : std::string_view("?");
}

void Component::ReportFault(const Component& component, std::string_view where, const std::exception& error) {
    // Other exceptions than ConfigFault are logged here too; just the prefix of the line differs.
    bool config = dynamic_cast<const ConfigFault*>(&error) != nullptr;
    std::string line = config ? "configuration fault: " : "fault: ";
    line += "object \"" + component.gameObject().name + "\", component " + std::string(component.typeName()) + ", " +
            std::string(where) + ": " + error.what();
    Log::Error(line);
}

bool Component::Invoke(Component& component, Callback callback, Collider* other) {
    try {
        switch (callback) {
        case Callback::Awake: component.Awake(); break;
        case Callback::OnEnable: component.OnEnable(); break;
        case Callback::Start: component.Start(); break;
        case Callback::Update: component.Update(); break;
        case Callback::FixedUpdate: component.FixedUpdate(); break;
        // The three trigger callbacks dereference other, whose default is null, so their caller
        // must pass a collider.
        case Callback::OnTriggerEnter: component.OnTriggerEnter(*other); break;
        case Callback::OnTriggerStay: component.OnTriggerStay(*other); break;
        case Callback::OnTriggerExit: component.OnTriggerExit(*other); break;
        case Callback::OnDisable: component.OnDisable(); break;
        case Callback::OnDestroy: component.OnDestroy(); break;
        }
        return true;
    } catch (const std::exception& error) {
        ReportFault(component, CallbackName(callback), error);
        return false;
    }
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    // Set before the callback runs, so code inside it already reads the new state, and setting the
    // same value again from there returns at once.
    m_enabled = enabled;
    GameObject& object = gameObject();
    // On an inactive object, or before Awake, just the flag changes and no callback runs from
    // here.
    if (!object.activeInHierarchy() || !awoken()) return;
    Invoke(*this, enabled ? Callback::OnEnable : Callback::OnDisable);
}

bool Behaviour::isActiveAndEnabled() const { return m_enabled && gameObject().activeInHierarchy(); }

void Behaviour::StartRoutine(Routine routine) {
    if (!gameObject().activeInHierarchy()) {
        Log::Debug("routine not started: object \"" + gameObject().name + "\" is inactive");
        return;
    }
    // The id lets TearDown stop the routine along with its object; the component pointer lets
    // StopAllRoutines pick out its own.
    Engine::Current().routines().Start(std::move(routine), gameObject().id(), this);
}

void Behaviour::StopAllRoutines() {
    // Without an engine there is nothing to stop, whereas Current() asserts that one exists.
    if (auto* engine = Engine::CurrentOrNull()) engine->routines().StopComponent(this);
}

}  // namespace engine

namespace engine {

TIPTOE_REGISTER(CoreTypes) {
    // Writing "enabled" goes through SetEnabled, so it triggers OnEnable or OnDisable just as a
    // call from code does.
    registry.Type<Behaviour>("Behaviour")
        .Property<bool>(
            "enabled", [](const Behaviour& b) { return b.enabled(); }, [](Behaviour& b, bool v) { b.SetEnabled(v); });
    registry.Type<Transform>("Transform")
        .Property<glm::vec3>(
            "position", [](const Transform& t) { return t.position(); },
            [](Transform& t, glm::vec3 v) { t.SetPosition(v); })
        .Property<glm::vec3>(
            "localPosition", [](const Transform& t) { return t.localPosition(); },
            [](Transform& t, glm::vec3 v) { t.SetLocalPosition(v); })
        .Property<glm::quat>(
            "rotation", [](const Transform& t) { return t.rotation(); },
            [](Transform& t, glm::quat q) { t.SetRotation(q); })
        .Property<glm::vec3>(
            "eulerAngles", [](const Transform& t) { return t.eulerAngles(); },
            [](Transform& t, glm::vec3 v) { t.SetEulerAngles(v); })
        .Property<glm::vec3>(
            "localScale", [](const Transform& t) { return t.localScale(); },
            [](Transform& t, glm::vec3 v) { t.SetLocalScale(v); });
}

}  // namespace engine
