// A UI button: a press that begins on it and is released over it runs its onClick list,
// each entry an operation by name on a target object ("Class.Operation", optional string
// argument), as scene data binds them. Disabled buttons show but do not act.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace engine {

// Scene data: {"target": "@Name", "operation": "Class.Operation", "arg": "..."}; arg optional.
struct ButtonCall {
    GameObject* target = nullptr;
    std::string operation;
    std::string arg;
};

class Button : public Behaviour {
public:
    // Runs every entry in order; an entry without a target or with an unknown operation is
    // logged and the others still run.
    void Click();
    // Held down by the current press, with the pointer over it.
    bool pressed() const { return m_pressed; }
    void SetPressed(bool pressed) { m_pressed = pressed; }

    std::vector<ButtonCall> onClick;

private:
    bool m_pressed = false;
};

template <>
struct FieldCodec<ButtonCall> {
    static constexpr bool kIsReference = true;
    static ButtonCall Read(const Json& j, RefResolver& resolver);
    static Json Write(const ButtonCall& call);
};

}  // namespace engine
