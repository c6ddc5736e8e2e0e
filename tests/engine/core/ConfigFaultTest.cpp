// Configuration faults: a missing reference ends only the callback that needed it, logs one line
// naming object, component and callback, and repeats are counted rather than reprinted.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/ConfigFault.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "tests/engine/core/CoreTestSupport.h"

namespace coretest {

// Follows a camera the scene data forgot to set.
class CameraFollower : public engine::Behaviour {
public:
    engine::GameObject* CameraObj = nullptr;
    int32_t startsTried = 0;
    int32_t updatesDone = 0;

protected:
    void Start() override { ++startsTried; }
    void Update() override {
        engine::Require(CameraObj, "CameraObj").transform().SetPosition(transform().position());
        ++updatesDone;  // never reached without a camera
    }
};

TIPTOE_REGISTER(CoreCameraFollower) {
    registry.Type<CameraFollower>("CoreCameraFollower").Field("CameraObj", &CameraFollower::CameraObj);
}

namespace {

TEST(ConfigFault, MissingReferenceEndsThatUpdateWithOneCountedLine) {
    engine::Log::Reset();
    engine::Engine engine;
    auto& scene = engine.StartEmptyScene("Faults");
    auto& before = scene.CreateObject("Before").AddComponent<Probe>();
    auto& player = scene.CreateObject("Player");
    auto& follower = player.AddComponent<CameraFollower>();
    auto& after = player.AddComponent<Probe>();  // same object, after the faulty component
    int updatesBefore = 0, updatesAfter = 0;
    before.onUpdate = [&](Probe&) { ++updatesBefore; };
    after.onUpdate = [&](Probe&) { ++updatesAfter; };

    const std::string line =
        "configuration fault: object \"Player\", component CoreCameraFollower, Update: CameraObj is not set";
    LogCapture log;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i) engine.RunFrame(kFrame);
    std::string printed = testing::internal::GetCapturedStderr();

    EXPECT_EQ(engine::Log::Count(line), 5);
    EXPECT_EQ(log.CountWith(line), 5);  // listeners (the trace) see each one
    EXPECT_EQ(log.lines.size(), 5u) << log.All();
    EXPECT_EQ(printed, "error: " + line + "\n");  // printed once
    EXPECT_EQ(follower.updatesDone, 0);
    EXPECT_EQ(follower.startsTried, 1);  // a failed Update does not restart the component
    EXPECT_EQ(updatesBefore, 5);
    EXPECT_EQ(updatesAfter, 5);

    // Once the scene data is mended, the component plays on.
    follower.CameraObj = &scene.CreateObject("Camera");
    engine.RunFrame(kFrame);
    EXPECT_EQ(follower.updatesDone, 1);
    EXPECT_EQ(engine::Log::Count(line), 5);
}

}  // namespace
}  // namespace coretest
