// Level3Manager: progress, end screen and exit flag at the start; the four devices' variables
// mirrored into the guards' flags, the alarm and the sirens every frame; the end screen at the
// exit with every siren out at the end of each frame; its button's win scene.
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Prefs.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/flow/Flowchart.h"
#include "fixtures/game/shell/ShellFixture.h"
#include "game/guards/Enemy1Script.h"
#include "game/guards/Enemy2Script.h"
#include "game/guards/Enemy3Script.h"
#include "game/guards/Enemy4Script.h"
#include "game/levels/Level3Manager.h"

namespace {

// The index ties everything together: entry i is the variable held by charts[i], and the manager
// gets the charts in the same order, clock first and then the three music systems.
const char* const kVariables[4] = {"ClockInteracted", "Sound1Interacted", "Sound2Interacted", "Sound3Interacted"};

// Level 3 reduced to what its manager touches: four device flowcharts, the clock guard with
// its alarm, three sirens and the end screen.
class Level3ManagerTest : public shelltest::ShellTest {
protected:
    Level3ManagerTest() {
        engine.scenes().SetBuildList({});  // requests are recorded, never carried out
        for (int i = 0; i < 4; ++i) {
            auto& device = scene.CreateObject(std::string("Device") + std::to_string(i));
            charts[i] = &device.AddComponent<engine::Flowchart>();
            engine::FlowVariables vars;
            // Each chart holds just its own variable, so a manager that read the wrong chart would
            // not find another device's value there.
            vars.values[kVariables[i]] = false;
            charts[i]->SetVariables(vars);
        }
        enemy1 = &scene.CreateObject("Enemy1");
        alarm = &enemy1->AddComponent<engine::AudioSource>();
        alarm->SetClip("alarm");
        // The alarm starts disabled while the sirens and the end screen are left as created, so
        // the cases see the manager switch things in both directions.
        alarm->SetEnabled(false);
        // Names count from 1 and the array from 0: sirens[0] is "Siren1" and goes to SirenLight1.
        for (int i = 0; i < 3; ++i) sirens[i] = &scene.CreateObject(std::string("Siren") + std::to_string(i + 1));
        endCanvas = &scene.CreateObject("EndCanvas");

        manager = &scene.CreateObject("LevelManager").AddComponent<Level3Manager>();
        manager->EndCanvas = endCanvas;
        manager->ClockFlowchart = charts[0];
        manager->Sound1Flowchart = charts[1];
        manager->Sound2Flowchart = charts[2];
        manager->Sound3Flowchart = charts[3];
        manager->Enemy1 = enemy1;
        manager->SirenLight1 = sirens[0];
        manager->SirenLight2 = sirens[1];
        manager->SirenLight3 = sirens[2];
    }
    // The guards' flags, the exit flag and the time scale are static and outlive the scene. They
    // are put back here so that a later test in the same process does not begin with a distracted
    // guard or stopped time.
    ~Level3ManagerTest() override {
        engine::Time::SetTimeScale(1);
        Level3Manager::IsExitFound = false;
        Enemy1Script::IsDistraction1 = Enemy1Script::IsDistraction2 = 0;
        Enemy2Script::IsDistraction1 = Enemy3Script::IsDistraction1 = Enemy4Script::IsDistraction1 = 0;
    }

    // Writes all four variables on each call, so a false argument also switches off a device that
    // the previous case had left on.
    void Operate(bool clock, bool sound1, bool sound2, bool sound3) {
        const bool on[4] = {clock, sound1, sound2, sound3};
        for (int i = 0; i < 4; ++i) charts[i]->SetBooleanVariable(kVariables[i], on[i]);
    }
    bool SirensOff() const { return !sirens[0]->activeSelf() && !sirens[1]->activeSelf() && !sirens[2]->activeSelf(); }

    // engine belongs to the base class, which is complete before this member is initialised.
    engine::Scene& scene = engine.StartEmptyScene("Level3", 16);
    engine::Flowchart* charts[4] = {};
    engine::GameObject* enemy1 = nullptr;
    engine::AudioSource* alarm = nullptr;
    engine::GameObject* sirens[3] = {};
    engine::GameObject* endCanvas = nullptr;
    Level3Manager* manager = nullptr;
};

TEST_F(Level3ManagerTest, StartStoresLevelHidesTheEndScreenRunsTimeAndForgetsTheExit) {
    engine::Prefs::SetInt("Level", 1);
    engine::Time::SetTimeScale(0);
    Level3Manager::IsExitFound = true;
    engine.StartNewComponents();

    EXPECT_EQ(engine::Prefs::GetInt("Level"), 3);
    EXPECT_FALSE(endCanvas->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(Level3Manager::IsExitFound);
}

TEST_F(Level3ManagerTest, EachDeviceRaisesItsGuardsFlagAndItsSirenEveryFrame) {
    struct Case {
        const char* name;
        bool clock, sound1, sound2, sound3;
    };
    // The order of the cases matters. "all four" raises every output, and "quiet again" then shows
    // that each one drops with its variable instead of staying latched.
    const Case cases[] = {
        {"quiet", false, false, false, false},
        {"clock: its guard and the alarm, no siren", true, false, false, false},
        {"music system 1: siren 1, the second guard and the clock guard's second flag", false, true, false, false},
        {"music system 2", false, false, true, false},
        {"music system 3: logs every frame", false, false, false, true},
        {"all four", true, true, true, true},
        {"quiet again", false, false, false, false},
    };
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Operate(c.clock, c.sound1, c.sound2, c.sound3);
        // The log is emptied for each case so that the count below covers its three frames alone.
        // With music system 3 on, one line per frame gives 3; with it off the count is 0.
        logged.clear();
        Frames(3);
        EXPECT_EQ(Enemy1Script::IsDistraction1, c.clock ? 1 : 0);
        EXPECT_EQ(alarm->enabled(), c.clock);
        EXPECT_EQ(sirens[0]->activeSelf(), c.sound1);
        // Music system 1 reaches two guards, so this flag and the second guard's flag must rise
        // and fall together, separately from the clock's own flag.
        EXPECT_EQ(Enemy1Script::IsDistraction2, c.sound1 ? 1 : 0);
        EXPECT_EQ(Enemy2Script::IsDistraction1, c.sound1 ? 1 : 0);
        EXPECT_EQ(sirens[1]->activeSelf(), c.sound2);
        EXPECT_EQ(Enemy3Script::IsDistraction1, c.sound2 ? 1 : 0);
        EXPECT_EQ(sirens[2]->activeSelf(), c.sound3);
        EXPECT_EQ(Enemy4Script::IsDistraction1, c.sound3 ? 1 : 0);
        EXPECT_EQ(LoggedWith("Game Manager Calls"), c.sound3 ? 3 : 0);
        EXPECT_FALSE(endCanvas->activeSelf());
    }
}

// The devices still drive the guards after the exit, but no siren survives a frame.
TEST_F(Level3ManagerTest, AtTheExitTheEndScreenShowsTimeStopsAndTheSirensStayOut) {
    Frames(1);
    // Music system 3 is among those switched on because its log line and its guard's flag show
    // later that the devices are still being read.
    Operate(false, true, true, true);
    Frames(1);
    // At least one siren must be burning before the exit is reached, or the checks that they are
    // out would prove nothing.
    ASSERT_FALSE(SirensOff());
    Level3Manager::IsExitFound = true;
    logged.clear();
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        Frames(1);
        EXPECT_TRUE(endCanvas->activeSelf());
        EXPECT_TRUE(SirensOff());
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        // The flag is still 1 although siren 3 is out: the exit darkens the sirens but leaves the
        // device's effect on the guard alone.
        EXPECT_EQ(Enemy4Script::IsDistraction1, 1);
        // It also makes the next pass meaningful, since the 0 read there has to be written again
        // by the manager.
        engine::Time::SetTimeScale(1);  // a pause page resuming gets one frame at most
    }
    EXPECT_EQ(LoggedWith("Game Manager Calls"), 5);
    // Five frames at the exit request no scene; here the end screen waits for its button.
    EXPECT_TRUE(requested.empty());
}

TEST_F(Level3ManagerTest, TheEndScreensButtonLoadsTheWinScene) {
    Frames(1);
    Level3Manager::IsExitFound = true;
    Frames(1);
    EXPECT_TRUE(requested.empty());
    // Going through the registry by name, rather than calling the method directly, also checks
    // that the operation is registered under this name.
    ASSERT_TRUE(engine::Registry::Get().CallOperation(manager->gameObject(), "Level3Manager.GotoEndLevelScene", ""));
    // No frame runs between the call and this check, so the request has to be made within the call
    // itself.
    EXPECT_EQ(requested, std::vector<std::string>{"Level3WinScreen"});
}

}  // namespace
