// Engine modules (physics, navigation, animation, input, audio, render, flowcharts, ads)
// plug into the frame loop as subsystems. Each module registers a factory once; every
// Engine makes one of each, ordered by their order number.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Engine;
class Scene;

struct EngineOptions {
    bool headless = true;
    bool fullscreen = false;
    int windowWidth = 1280;
    int windowHeight = 720;
    std::string assetDir;  // "" for the built-in assets folder
    bool muted = false;
    std::string windowTitle{};  // "" for none
};

class Subsystem {
public:
    virtual ~Subsystem() = default;
    // (1) input for this frame
    virtual void BeginFrame() {}
    // After (2): a new scene replaced the old one; its fields are set but its objects are not
    // awake yet (the navmesh is built here, so agents can join it in OnEnable).
    virtual void SceneStarted(Scene&) {}
    // Before a scene is torn down.
    virtual void SceneEnding(Scene&) {}
    // (4) after every component's FixedUpdate of one physics step: triggers.
    virtual void PhysicsStep() {}
    // (5b) after Update, before routines resume (buttons, flowcharts).
    virtual void AfterUpdate() {}
    // (7) agents move, animators update, by scaled time.
    virtual void MoveAndAnimate() {}
    // (8) draw; not called headless.
    virtual void Render() {}
    // End of frame, after destroyed objects are gone.
    virtual void EndFrame() {}
};

struct SubsystemFactory {
    int order;  // lower runs first in every step
    std::function<std::unique_ptr<Subsystem>(Engine&)> create;
};

bool AddSubsystemFactory(int order, std::function<std::unique_ptr<Subsystem>(Engine&)> create);

// TIPTOE_SUBSYSTEM(PhysicsWorld, order::kPhysics) in the module's .cpp makes one per Engine.
#define TIPTOE_SUBSYSTEM(Type, Order)                            \
    [[maybe_unused]] static const bool kTiptoeSubsystem_##Type = \
        ::engine::AddSubsystemFactory(Order, [](::engine::Engine& engine) { return std::make_unique<Type>(engine); })

// Orders, low to high.
namespace order {
constexpr int kInput = 10;
constexpr int kPhysics = 20;
constexpr int kNavigation = 30;
constexpr int kAnimation = 40;
constexpr int kUi = 50;
constexpr int kView = 55;
constexpr int kFlow = 60;
constexpr int kAudio = 70;
constexpr int kAds = 80;
constexpr int kRender = 90;
}  // namespace order

}  // namespace engine
