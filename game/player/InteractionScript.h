// The player's side of operating a device (the clock or a music system): face it, play the
// action, fill the player's bar at the device's rate, and keep tap-to-move off meanwhile.
// The devices' flowcharts call the start and end operations.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class Animator;
class GameObject;
class Image;
class Transform;
}  // namespace engine

class InteractionScript : public engine::Behaviour {
public:
    // Played once when an interaction ends.
    static constexpr const char* kDoneClip = "done";
    // The bar over her head while she works, at the scene's root: "WorkBar", its fill "WorkBarFill".
    static constexpr float kWorkBarHeight = 2.3f;
    static constexpr float kWorkBarLength = 1.1f;

    void ClockInteractionStarted();
    void Music1InteractionStarted();
    void Music2InteractionStarted();
    void Music3InteractionStarted();
    void ClockInteractionEnded();
    // The music systems share one flag: any music end ends any music interaction.
    void Music1InteractionEnded();
    void Music2InteractionEnded();
    void Music3InteractionEnded();

protected:
    void Start() override;
    void Update() override;

private:
    TIPTOE_REGISTERED(InteractionScript);
    engine::Animator* anim = nullptr;  // own object's state machine, taken in Start
    bool HasClockInteracted = false;
    bool HasMusicInteracted = false;
    float ClockFactor = 0;                   // bar growth per second while operating the clock
    float MusicFactor = 0;                   // bar growth per second while operating a music system
    engine::Image* BlueFillImage = nullptr;  // the player's bar
    engine::Transform* ClockTransform = nullptr;
    engine::Transform* SoundSytem1Transform = nullptr;
    engine::Transform* SoundSytem2Transform = nullptr;
    engine::Transform* SoundSytem3Transform = nullptr;

    engine::GameObject* m_workBar = nullptr;  // built in Start
    engine::GameObject* m_workFill = nullptr;

    void BuildWorkBar();
    void ShowWorkBar(bool operating, float fill);
    void BeginInteraction(engine::Transform* device, const char* deviceName, bool& flag);
    void EndInteraction(bool& flag);
    void SetTapToMoveEnabled(bool enabled);
};
