// Level1Manager: progress and time at the start, devices to guards' flags, animations and
// sounds, the key display and the keypad.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/flow/Flowchart.h"
#include "game/guards/Enemy1AI.h"
#include "game/guards/Enemy2AI.h"
#include "game/levels/Level1Manager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The store in a fresh folder, removed afterwards.
class StoreFolder {
public:
    // mkdtemp replaces the X's in pattern itself, so the path is copied to m_path only afterwards.
    // Each fixture thus gets its own store. A failure is recorded, but the constructor carries on.
    StoreFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tiptoe-levels-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder";
        m_path = pattern;
        engine::Prefs::Open(m_path);
    }
    ~StoreFolder() {
        // With an error code, remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

private:
    std::string m_path;
};

// Level 1 reduced to what its manager touches: three devices with their flowcharts and
// animators, two guards with their sounds, the key, its icon and the keypad.
class Level1ManagerTest : public ::testing::Test {
protected:
    // Wires everything before any frame has run, so a test can still change flags, objects or the
    // manager's fields before the manager starts.
    Level1ManagerTest() {
        clock = &Device("Clock", "ClockInteracted");
        music1 = &Device("MusicSystem1", "Sound1Interacted");
        music2 = &Device("MusicSystem2", "Sound2Interacted");
        enemy1 = &Holder("Enemy1", "clock");
        enemy2 = &Holder("Enemy2", "music");
        key = &scene.CreateObject("Key");
        keyImage = &scene.CreateObject("KeyImage");
        keypad = &scene.CreateObject("KeypadCanvas");
        keypad->SetActive(false);

        // The manager's object carries a sound of its own, which is the one switched on for music
        // system 1.
        auto& managerObject = Holder("LevelManager", "music");
        manager = &managerObject.AddComponent<Level1Manager>();
        manager->ClockFlowchart = clock->GetComponent<engine::Flowchart>();
        manager->Sound1Flowchart = music1->GetComponent<engine::Flowchart>();
        manager->Sound2Flowchart = music2->GetComponent<engine::Flowchart>();
        manager->Enemy1 = enemy1;
        manager->Enemy2 = enemy2;
        manager->KeyObject = key;
        manager->ClockObject = clock;
        manager->MusicSystem1 = music1;
        manager->MusicSystem2 = music2;
        manager->KeypadCanvas = keypad;
        manager->KeyImage = keyImage;
    }

    // Makes a device with an animator and a flowchart whose single boolean starts false. The name
    // given here must match the one later passed to Set.
    engine::GameObject& Device(const std::string& name, const std::string& variable) {
        auto& device = scene.CreateObject(name);
        device.AddComponent<engine::Animator>().controller = "device";
        engine::FlowVariables variables;
        variables.values[variable] = false;
        device.AddComponent<engine::Flowchart>().SetVariables(variables);
        return device;
    }

    // The sound starts disabled, so Sounding() turns true only once something has enabled it.
    engine::GameObject& Holder(const std::string& name, const std::string& clip) {
        auto& object = scene.CreateObject(name);
        auto& sound = object.AddComponent<engine::AudioSource>();
        sound.SetClip(clip);
        sound.loop = true;
        sound.SetEnabled(false);
        return object;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.RunFrame(kFrame);
    }
    // Changes only the flowchart. The manager passes it on to guards, animators and sounds in its
    // next step, so run a frame before checking.
    void Set(engine::GameObject* device, const char* variable, bool value) {
        device->GetComponent<engine::Flowchart>()->SetBooleanVariable(variable, value);
    }
    static bool Animating(engine::GameObject* device) {
        return device->GetComponent<engine::Animator>()->GetBool("CanAnimate");
    }
    static bool Sounding(engine::GameObject* holder) { return holder->GetComponent<engine::AudioSource>()->enabled(); }

    // The order of these members matters. The store opens before the engine is built and is
    // removed after the engine is destroyed, and scene can only be initialised from an engine that
    // already exists.
    StoreFolder store;
    engine::Engine engine;
    engine::Scene& scene = engine.StartEmptyScene("Level1", 5);
    engine::GameObject* clock = nullptr;
    engine::GameObject* music1 = nullptr;
    engine::GameObject* music2 = nullptr;
    engine::GameObject* enemy1 = nullptr;
    engine::GameObject* enemy2 = nullptr;
    engine::GameObject* key = nullptr;
    engine::GameObject* keyImage = nullptr;
    engine::GameObject* keypad = nullptr;
    Level1Manager* manager = nullptr;
};

// Each value is first set to the opposite of what is expected: level 4 becomes 1, time scale 0
// becomes 1, and both flags drop. The flags are static, so without this reset they would carry
// over from one attempt to the next.
TEST_F(Level1ManagerTest, StartStoresLevelRunsTimeAndForgetsTheLastAttempt) {
    engine::Prefs::SetInt("Level", 4);
    engine::Time::SetTimeScale(0);
    Level1Manager::IsKeyFound = true;
    Level1Manager::IsExitFound = true;
    // Starts the components without running a whole frame, so the checks below see the work of
    // starting.
    engine.StartNewComponents();

    EXPECT_EQ(engine::Prefs::GetInt("Level"), 1);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(Level1Manager::IsKeyFound);
    EXPECT_FALSE(Level1Manager::IsExitFound);
}

// The key shows while it is not found and the icon once it is. The keypad needs both flags, and
// only then does time stop.
TEST_F(Level1ManagerTest, KeyAndKeypadFollowTheFlags) {
    struct Case {
        const char* name;
        bool keyFound, exitFound;
        bool keyShown, iconShown, keypadShown;
        float timeScale;
    };
    const Case cases[] = {
        {"neither", false, false, true, false, false, 1},
        {"key held, exit not reached", true, false, false, true, false, 1},
        {"exit without the key", false, true, true, false, false, 1},
        {"key held at the exit", true, true, false, true, true, 0},
    };
    // Lets the manager start first. Starting clears both flags, so values set before this frame
    // would be lost.
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts time back to running before each row, so the 0 expected in the last row must come
        // from the manager.
        engine::Time::SetTimeScale(1);
        Level1Manager::IsKeyFound = c.keyFound;
        Level1Manager::IsExitFound = c.exitFound;
        Frames(1);
        EXPECT_EQ(key->activeSelf(), c.keyShown);
        EXPECT_EQ(keyImage->activeSelf(), c.iconShown);
        EXPECT_EQ(keypad->activeSelf(), c.keypadShown);
        EXPECT_EQ(engine::Time::timeScale(), c.timeScale);
    }
}

// All three objects begin in the wrong state, so each check passes only if the first frame
// corrected it.
TEST_F(Level1ManagerTest, FirstFrameShowsTheKeyAndHidesIconAndKeypad) {
    key->SetActive(false);
    keyImage->SetActive(true);
    keypad->SetActive(true);
    Frames(1);
    EXPECT_TRUE(key->activeSelf());
    EXPECT_FALSE(keyImage->activeSelf());
    EXPECT_FALSE(keypad->activeSelf());
}

// Rows share one running level, so each also checks that what the row before switched on goes off
// again. From the clock row to the music system 1 row, for example, the first guard's
// IsDistraction1 must drop while IsDistraction2 rises.
TEST_F(Level1ManagerTest, EachDeviceRaisesItsGuardsFlagAnimationAndSound) {
    struct Case {
        const char* name;
        bool clockOn, sound1On, sound2On;
    };
    const Case cases[] = {
        {"clock", true, false, false},
        {"music system 1", false, true, false},
        {"music system 2", false, false, true},
        {"clock and music system 1 at once", true, true, false},
        {"all quiet again", false, false, false},
    };
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(clock, "ClockInteracted", c.clockOn);
        Set(music1, "Sound1Interacted", c.sound1On);
        Set(music2, "Sound2Interacted", c.sound2On);
        Frames(1);
        EXPECT_EQ(Enemy1AI::IsDistraction1, c.clockOn);
        EXPECT_EQ(Sounding(enemy1), c.clockOn);
        EXPECT_EQ(Animating(clock), c.clockOn);
        EXPECT_EQ(Enemy1AI::IsDistraction2, c.sound1On);
        // Music system 1 distracts the first guard but sounds from the manager's object, as
        // enemy1's own source already serves the clock.
        EXPECT_EQ(Sounding(&manager->gameObject()), c.sound1On);
        EXPECT_EQ(Animating(music1), c.sound1On);
        EXPECT_EQ(Enemy2AI::IsDistraction1, c.sound2On);
        EXPECT_EQ(Sounding(enemy2), c.sound2On);
    }
}

TEST_F(Level1ManagerTest, KeypadStaysFrozenWhilePauseResumes) {
    Frames(1);
    Level1Manager::IsKeyFound = true;
    Level1Manager::IsExitFound = true;
    Frames(1);
    ASSERT_EQ(engine::Time::timeScale(), 0.0f);
    // Resuming from the pause page runs time again for one frame at most.
    engine::Time::SetTimeScale(1);
    // With both flags still up, the manager's next step writes the time scale again, turning the 1
    // set above back into 0.
    Frames(1);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(keypad->activeSelf());
}

// The manager's own sound is taken where music system 1 needs it: without it, a quiet music
// system still stops animating before the step ends, and the steps after it do not run.
TEST_F(Level1ManagerTest, MissingOwnSoundEndsTheStepAtMusicSystem1) {
    struct Case {
        const char* name;
        bool sound1On;
        bool animating;  // "CanAnimate" of music system 1, raised before the frame
    };
    const Case cases[] = {
        {"operated: the sound comes first, so nothing after it", true, true},
        {"quiet: the animation stops, then the sound is missed", false, false},
    };
    // Both managers would write the same static flags and animators, so the complete one is
    // switched off and the results can only come from the silent one.
    manager->SetEnabled(false);
    // Made with CreateObject rather than Holder, so it has no AudioSource.
    auto& silent = scene.CreateObject("SilentManager").AddComponent<Level1Manager>();
    silent.ClockFlowchart = manager->ClockFlowchart;
    silent.Sound1Flowchart = manager->Sound1Flowchart;
    silent.Sound2Flowchart = manager->Sound2Flowchart;
    silent.Enemy1 = enemy1;
    silent.Enemy2 = enemy2;
    silent.KeyObject = key;
    silent.ClockObject = clock;
    silent.MusicSystem1 = music1;
    silent.MusicSystem2 = music2;
    silent.KeypadCanvas = keypad;
    silent.KeyImage = keyImage;
    // Gets the silent manager's start over with, so the values set in the loop meet only its frame
    // step.
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each flag holds the opposite of what its step would write.
        Enemy1AI::IsDistraction2 = !c.sound1On;
        // Music system 2 is never operated here, so its step would write false. A flag still true
        // afterwards shows that the step was not reached.
        Enemy2AI::IsDistraction1 = true;
        // Raised again for each row: in the quiet row it must drop, which shows the animation is
        // stopped before the missing sound ends the step.
        music1->GetComponent<engine::Animator>()->SetBool("CanAnimate", true);
        Set(clock, "ClockInteracted", true);
        Set(music1, "Sound1Interacted", c.sound1On);
        Frames(1);
        EXPECT_TRUE(Enemy1AI::IsDistraction1);  // the clock's step ran
        EXPECT_EQ(Animating(music1), c.animating);
        // In the operated row the flag was set to false and the step would have made it true;
        // finding it still false shows the write never happened.
        EXPECT_EQ(Enemy1AI::IsDistraction2, !c.sound1On);
        EXPECT_TRUE(Enemy2AI::IsDistraction1);
    }
}

TEST_F(Level1ManagerTest, MissingKeypadIsAConfigurationFaultNotACrash) {
    manager->KeypadCanvas = nullptr;
    // The second frame shows that the loop carries on after a step has ended early.
    Frames(2);
    // The step ends at the fault; the steps before it still ran.
    EXPECT_TRUE(key->activeSelf());
    EXPECT_FALSE(keyImage->activeSelf());
}

}  // namespace
