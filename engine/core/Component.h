// Components: what scene objects carry. A Behaviour can be enabled and disabled; the engine
// calls its lifecycle callbacks in the frame order (Awake, OnEnable, Start, FixedUpdate,
// triggers, Update, OnDisable, OnDestroy), each through Invoke, which turns a configuration
// fault into one log line and goes on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Behaviour;
class Collider;
class GameObject;
class Registry;
class Transform;
struct TypeInfo;

enum class Callback {
    Awake,
    OnEnable,
    Start,
    Update,
    FixedUpdate,
    OnTriggerEnter,
    OnTriggerStay,
    OnTriggerExit,
    OnDisable,
    OnDestroy
};
const char* CallbackName(Callback callback);

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *m_gameObject; }
    Transform& transform() const;
    template <class T>
    T* GetComponent() const;

    // The registered class name ("BoxCollider"); "?" for unregistered types.
    std::string_view typeName() const;
    const TypeInfo* typeInfo() const;

    // Engine side: runs one callback, logging a configuration fault instead of throwing.
    // Returns false when the callback failed.
    static bool Invoke(Component& component, Callback callback, Collider* other = nullptr);
    // Logs a fault raised while running code on behalf of component (an operation, a routine).
    static void ReportFault(const Component& component, std::string_view where, const std::exception& error);

    bool awoken() const { return m_awoken; }
    bool started() const { return m_started; }

    // This component as a Behaviour, or null; without dynamic_cast, which the frame loop would
    // otherwise pay for every component of every object every frame.
    Behaviour* AsBehaviour();
    // True once the empty default of this repeated callback (Update, FixedUpdate, the trigger
    // callbacks) has run: the type does not define it, and the engine stops calling it.
    bool LeavesEmpty(Callback callback) const { return (m_emptyCallbacks & Bit(callback)) != 0; }

protected:
    struct BehaviourTag {};
    explicit Component(BehaviourTag) : m_isBehaviour(true) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    // The repeated callbacks' defaults note that they ran. Private, so an override cannot call
    // them: that would mark its own type as leaving the callback empty.
    virtual void Update() { m_emptyCallbacks |= Bit(Callback::Update); }
    virtual void FixedUpdate() { m_emptyCallbacks |= Bit(Callback::FixedUpdate); }
    virtual void OnTriggerEnter(Collider&) { m_emptyCallbacks |= Bit(Callback::OnTriggerEnter); }
    virtual void OnTriggerStay(Collider&) { m_emptyCallbacks |= Bit(Callback::OnTriggerStay); }
    virtual void OnTriggerExit(Collider&) { m_emptyCallbacks |= Bit(Callback::OnTriggerExit); }

    static constexpr uint16_t Bit(Callback callback) { return uint16_t(1u << static_cast<unsigned>(callback)); }

    friend class GameObject;
    friend class Engine;
    friend void TearDownComponent(Component&);
    GameObject* m_gameObject = nullptr;
    bool m_awoken = false;
    bool m_started = false;
    bool m_isBehaviour = false;
    uint16_t m_emptyCallbacks = 0;
};

class Behaviour : public Component {
public:
    Behaviour() : Component(BehaviourTag{}) {}

    bool enabled() const { return m_enabled; }
    // OnEnable/OnDisable follow when the object is active.
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Starts a timed routine owned by this component's object.
    void StartRoutine(Routine routine);
    void StopAllRoutines();

private:
    bool m_enabled = true;
};

inline Behaviour* Component::AsBehaviour() { return m_isBehaviour ? static_cast<Behaviour*>(this) : nullptr; }

}  // namespace engine

// Inside a class body: lets its TIPTOE_REGISTER(Tag) registrar reach private fields.
#define TIPTOE_REGISTERED(Tag) friend void TiptoeRegister_##Tag(::engine::Registry& registry)

#include "engine/core/GameObject.h"

template <class T>
T* engine::Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}
