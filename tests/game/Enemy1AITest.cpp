// The distractable guards: which device a flag sends them to, the work phase at a device, the
// variable cleared after it, and the way back to the post. The three classes share the design;
// the typed tests run each on all three, the tables give the points where they differ.
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"
#include "engine/flow/Flowchart.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/ui/Image.h"
#include "fixtures/game/guards/GuardScene.h"
#include "game/guards/Enemy1AI.h"
#include "game/guards/Enemy2AI.h"
#include "game/guards/TTenemyAI.h"

namespace guards_test {
namespace {

// The fixture stands a guard at its post with a clock volume and a sound volume ten units to
// either side, and a third device that is only a place to walk to. Tests raise the class's static
// flags, set the guard's position straight into or out of a volume, and run frames or physics
// steps. They then read the agent's destination, the animator's switches, the portrait's bar and
// the flowchart variables. Fields are also read and written by name through type information.
// PlayPhase carries the tests of a whole work phase, with a table row saying what each class
// should do.
constexpr glm::vec3 kPost{0, 0, 0};
constexpr glm::vec3 kClock{10, 0, 0};
constexpr glm::vec3 kSound{-10, 0, 0};
constexpr glm::vec3 kThird{0, 0, 10};
constexpr glm::vec3 kAway{0, 0, -10};  // touches nothing

// The end of a work phase and the reset that follows, per class and device.
struct PhaseCase {
    const char* device;  // "clock" or "sound"
    bool endsWithWalk;   // "CanAction" false and "CanWalk" true when the phase ends
    // Variables already false on the step that ends the phase, in the same order as the row below;
    // they must still read so 0.9 seconds later.
    bool clearedAtOnce[3];
    bool clearedAfterASecond[3];  // ClockInteracted, Sound1Interacted, Sound2Interacted
    // How many times "LOL" has been logged once the reset's second is over.
    int lol;
};

template <class Guard>
class DistractableTest : public PostedGuard {
protected:
    Guard* guard = nullptr;
    engine::Flowchart* clockChart = nullptr;
    engine::Flowchart* sound1Chart = nullptr;
    engine::Flowchart* sound2Chart = nullptr;

    // The guard gets every reference it may need, so a test about a missing one has to clear it or
    // build a barer guard.
    DistractableTest() {
        auto& post = Volume("Post", "startpos", kPost);
        auto& clock = Volume("Clock", "clock", kClock);
        auto& sound = Volume("Sound", "sound", kSound);
        auto& third = Object("Third", kThird);
        clockChart = &Chart("ClockChart", "ClockInteracted");
        sound1Chart = &Chart("Sound1Chart", "Sound1Interacted");
        sound2Chart = &Chart("Sound2Chart", "Sound2Interacted");
        guard = &PlaceGuard<Guard>(post.transform());
        guard->Distraction1 = &clock.transform();
        guard->Distraction2 = &sound.transform();
        guard->Distraction3 = &third.transform();
        guard->ClockFlowchart = clockChart;
        guard->Sound1Flowchart = sound1Chart;
        guard->Sound2Flowchart = sound2Chart;
        // With a physics step of 0.02 seconds, a clock factor of 0.5 fills the bar by 0.01 a step.
        guard->ClockFactor = 0.5f;
        guard->MusicFactor = 0.25f;
        // The timer grows by 0.02 a step: 0.06 is the first value past 0.05, and 0.08 the first
        // past 0.07. The limits lie between multiples of the step, so rounding cannot shift the
        // step on which a phase ends.
        guard->ClockWorkingTimer = 0.05f;  // ends on the third work step
        guard->SoundWorkingTimer = 0.07f;  // ends on the fourth
    }

    // The variable starts out true, as if the device had just been used, so that its clearing can
    // be seen.
    engine::Flowchart& Chart(const std::string& name, const std::string& variable) {
        auto& chart = Object(name, {0, -20, 0}).template AddComponent<engine::Flowchart>();
        engine::FlowVariables vars;
        vars.values[variable] = true;
        chart.SetVariables(vars);
        return chart;
    }
    // The flags are static members, so this reaches every guard of the class at once.
    void Flags(bool one, bool two, bool three) {
        Guard::IsDistraction1 = one;
        Guard::IsDistraction2 = two;
        Guard::IsDistraction3 = three;
    }
    // Jumps without walking; the volumes notice on the next physics step.
    void MoveTo(glm::vec3 p) { body->transform().SetPosition(p); }
    // Reads a field by its registered name, going through JSON. The lookup is not checked, so a
    // name that is not registered would crash the test.
    float Number(const char* field) const {
        return guard->typeInfo()->FindField(field)->get(*guard).template get<float>();
    }
    template <class T>
    T Read(const char* field) const {
        return guard->typeInfo()->FindField(field)->get(*guard).template get<T>();
    }
    void Write(const char* field, const engine::Json& value) {
        // Setting a field takes a resolver for object references. This one finds nothing, so Write
        // is for plain values only.
        struct NoObjects : engine::RefResolver {
            engine::GameObject* FindObject(std::string_view) override { return nullptr; }
        } none;
        guard->typeInfo()->FindField(field)->set(*guard, value, none);
    }
    bool PortraitShown() const { return portrait->enabled() && bar->enabled() && black->enabled(); }
    // Not the negation of PortraitShown: when only some of the three images are on, both return
    // false, so a half-switched portrait fails either check.
    bool PortraitHidden() const { return !portrait->enabled() && !bar->enabled() && !black->enabled(); }
    // Works one phase to its end, walks off, and follows the reset through its second.
    void PlayPhase(const PhaseCase& c);
};

using Guards = ::testing::Types<Enemy1AI, Enemy2AI, TTenemyAI>;
TYPED_TEST_SUITE(DistractableTest, Guards);

TYPED_TEST(DistractableTest, FlagsSendTheGuardByPrecedence) {
    struct Case {
        const char* name;
        bool one, two, three;
        glm::vec3 target;
    };
    // The rows run in order on one guard, each starting from the state the last one left. That is
    // what makes the fourth row a turn from the clock to the sound.
    const Case cases[] = {
        {"no flag: the post", false, false, false, kPost},
        {"all three: the first", true, true, true, kClock},
        {"first and second: the first", true, true, false, kClock},
        {"first falls, second stays: turns to the second", false, true, false, kSound},
        {"second and third: the second", false, true, true, kSound},
        {"third alone", false, false, true, kThird},
        {"all fall: back to the post", false, false, false, kPost},
    };
    // Away from every volume, so neither the post nor a device interferes. Fixture members need
    // this-> because the base class depends on the type parameter.
    this->MoveTo(kAway);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        this->Flags(c.one, c.two, c.three);
        this->Frame();
        EXPECT_EQ(this->nav->destination(), c.target);
        EXPECT_TRUE(this->nav->enabled());
    }
    // The walk is still up with all flags down, because the guard has not reached its post.
    EXPECT_TRUE(this->anim->GetBool("CanWalk"));
}

TYPED_TEST(DistractableTest, TwoGuardsOfAClassLeaveForTheirOwnDevices) {
    auto& other = this->Object("Guard2", kAway);
    auto& otherNav = other.template AddComponent<engine::NavMeshAgent>();
    other.template AddComponent<engine::Animator>().controller = "guard";
    this->Capsule(other, 0.4f, 1.8f);
    auto& second = other.template AddComponent<TypeParam>();
    auto& ownClock = this->Object("Clock2", {20, 0, 0});
    // Both guards answer the same static flag, but the device belongs to each instance. Were it
    // shared, the two destinations below would be equal.
    second.Distraction1 = &ownClock.transform();
    second.StartPos = &other.transform();
    this->Flags(true, false, false);
    this->Frame();
    EXPECT_EQ(this->nav->destination(), kClock);
    EXPECT_EQ(otherNav.destination(), glm::vec3(20, 0, 0));
}

TYPED_TEST(DistractableTest, PostVolumeStopsTheWalkEveryStep) {
    this->Frame();
    // Raised by hand so that the step at the post has something to lower.
    this->anim->SetBool("CanWalk", true);
    this->Steps(1);
    EXPECT_FALSE(this->anim->GetBool("CanWalk"));

    // A flag raised at the post: the frame walks, the next physics step stops, the frame walks.
    this->Flags(true, false, false);
    this->Steps(1);
    EXPECT_TRUE(this->anim->GetBool("CanWalk"));
}

TYPED_TEST(DistractableTest, CapsuleWidensForGoodOnceTheGuardWalks) {
    this->MoveTo(kAway);
    this->Frame();
    EXPECT_FLOAT_EQ(this->capsule->radius, 0.4f);
    this->Flags(true, false, false);
    this->Frame();  // CanWalk: the animator enters "Walk" after Update
    EXPECT_FLOAT_EQ(this->capsule->radius, 0.4f);
    this->Frame();
    EXPECT_FLOAT_EQ(this->capsule->radius, 1);
    this->Flags(false, false, false);
    // Lowered by hand, since the guard is away from the post volume that would do it. Two frames
    // follow: the animator changes state after Update, so only the second Update sees the guard
    // idle.
    this->anim->SetBool("CanWalk", false);
    this->Frame();
    this->Frame();
    EXPECT_EQ(this->anim->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(this->capsule->radius, 1);
}

TYPED_TEST(DistractableTest, WorkFillsTheBarAndLeavingEmptiesIt) {
    // Long enough that no phase ends within this test and resets the timer.
    this->guard->ClockWorkingTimer = 10;
    this->Flags(true, false, false);
    this->MoveTo(kClock);
    this->Steps(1);
    EXPECT_TRUE(this->anim->GetBool("CanAction"));
    EXPECT_TRUE(this->PortraitShown());
    // One step adds 0.5 * 0.02 = 0.01. After ten steps the bar stands at 0.1 and the timer at 10 *
    // 0.02 = 0.2.
    EXPECT_NEAR(this->bar->fillAmount(), 0.01f, 1e-6f);
    this->Steps(9);
    EXPECT_NEAR(this->bar->fillAmount(), 0.1f, 1e-5f);
    EXPECT_NEAR(this->Number("WorkTimer"), 0.2f, 1e-5f);

    // Out of the volume: portrait hidden, bar empty, the work count kept.
    this->MoveTo(kAway);
    this->Steps(1);
    EXPECT_TRUE(this->PortraitHidden());
    EXPECT_FLOAT_EQ(this->bar->fillAmount(), 0);
    EXPECT_NEAR(this->Number("WorkTimer"), 0.2f, 1e-5f);
    EXPECT_EQ(this->Number("counter"), 10);

    // Back at work the bar starts again from empty while the timer counts on.
    this->MoveTo(kClock);
    this->Steps(1);
    EXPECT_TRUE(this->PortraitShown());
    // The bar shows 0.01 while the timer shows 0.22, so the bar is filled by its own steps and not
    // worked out from the timer.
    EXPECT_NEAR(this->bar->fillAmount(), 0.01f, 1e-6f);
    EXPECT_NEAR(this->Number("WorkTimer"), 0.22f, 1e-5f);
}

TYPED_TEST(DistractableTest, OnlyTheFirstWorkStepOfItsLifeStopsTheAgent) {
    this->Flags(true, false, false);
    this->MoveTo(kClock);
    this->Steps(1);
    // This step found the work count at 0, which is what switches the agent off.
    EXPECT_FALSE(this->nav->enabled());
    EXPECT_EQ(this->Number("counter"), 1);

    this->Flags(false, false, false);
    this->MoveTo(kPost);
    this->Steps(1);
    EXPECT_TRUE(this->nav->enabled());

    this->Flags(true, false, false);
    this->MoveTo(kClock);
    // The count goes on from 1 to 3 on this second visit and is never found at 0, so the agent
    // stays on.
    this->Steps(2);
    EXPECT_TRUE(this->nav->enabled());
    EXPECT_EQ(this->Number("counter"), 3);
}

TYPED_TEST(DistractableTest, StoppedTimeFreezesBarTimerAndReset) {
    this->guard->SoundWorkingTimer = 0.03f;  // ends on the second step and starts the reset
    this->Flags(false, true, false);
    this->MoveTo(kSound);
    // Step one brings the timer to 0.02, step two to 0.04, past 0.03, which ends the phase and
    // starts the reset; step three counts 0.02 of a new phase. So a running timer and a waiting
    // reset are both there to be frozen.
    this->Steps(3);
    const float fill = this->bar->fillAmount();
    EXPECT_NEAR(this->Number("WorkTimer"), 0.02f, 1e-6f);
    engine::Time::SetTimeScale(0);
    for (int i = 0; i < 120; ++i) this->Frame();
    EXPECT_FLOAT_EQ(this->bar->fillAmount(), fill);
    EXPECT_NEAR(this->Number("WorkTimer"), 0.02f, 1e-6f);
    EXPECT_TRUE(this->sound1Chart->GetBooleanVariable("Sound1Interacted"));
    EXPECT_TRUE(this->sound2Chart->GetBooleanVariable("Sound2Interacted"));

    engine::Time::SetTimeScale(1);
    this->MoveTo(kAway);
    // 55 steps are 1.1 seconds, enough for the reset to finish once time runs again.
    this->Steps(55);
    // Which sound variable is cleared depends on the class, so the shared check asks only that
    // they are not both still true.
    EXPECT_FALSE(this->sound1Chart->GetBooleanVariable("Sound1Interacted") &&
                 this->sound2Chart->GetBooleanVariable("Sound2Interacted"));
}

// A missing reference ends the step where it is first needed; what came before it stands.
TYPED_TEST(DistractableTest, MissingReferenceEndsTheStepWhereItIsNeeded) {
    // Differs from the fixture's own post, so a destination equal to it can only have come from
    // the bare guard's StartPos.
    const glm::vec3 post{5, 0, 5};
    auto& postMark = this->Object("BarePost", post);
    // Builds a guard with only the first device and the post set, leaving the other references
    // null. The two switches decide whether it has an animator and an agent.
    auto bareGuard = [&](const char* name, bool withAnimator, bool withAgent) -> engine::GameObject& {
        auto& bare = this->Object(name, kAway + glm::vec3(0, 0, -10));
        this->Capsule(bare, 0.4f, 1.8f);
        if (withAnimator) bare.template AddComponent<engine::Animator>().controller = "guard";
        if (withAgent) bare.template AddComponent<engine::NavMeshAgent>();
        auto& g = bare.template AddComponent<TypeParam>();
        g.Distraction1 = &postMark.transform();
        g.StartPos = &postMark.transform();
        return bare;
    };
    {
        SCOPED_TRACE("no state machine: the guard still heads for its post");
        auto& bare = bareGuard("NoAnimator", false, true);
        this->Frame();
        EXPECT_EQ(bare.template GetComponent<engine::NavMeshAgent>()->destination(), post);
    }
    {
        SCOPED_TRACE("no agent, flag raised: the walk is raised before the agent is needed");
        // The flags reach every guard of the class, so the earlier bare guard is put out of play
        // before one is raised.
        this->scene->Find("NoAnimator")->SetActive(false);
        auto& bare = bareGuard("NoAgent", true, false);
        this->Flags(true, false, false);
        this->Frame();
        EXPECT_TRUE(bare.template GetComponent<engine::Animator>()->GetBool("CanWalk"));
    }
    {
        SCOPED_TRACE("no device for the raised flag: the walk is raised before the device is needed");
        this->scene->Find("NoAgent")->SetActive(false);
        auto& bare = bareGuard("NoDevice", true, true);
        this->Flags(false, true, false);
        this->Frame();
        EXPECT_TRUE(bare.template GetComponent<engine::Animator>()->GetBool("CanWalk"));
        // The step ended at the missing device, so the agent was given no destination, and the
        // guard does not fall back to its post.
        EXPECT_NE(bare.template GetComponent<engine::NavMeshAgent>()->destination(), post);
        this->Flags(false, false, false);
    }
    // Left out for Enemy2AI, so this order of steps is not claimed for that class.
    if constexpr (!std::is_same_v<TypeParam, Enemy2AI>) {
        SCOPED_TRACE("no portrait: clock work stops before it counts as fixing");
        this->guard->EnemyImage = nullptr;
        this->MoveTo(kClock);
        this->Steps(1);
        EXPECT_FALSE(this->template Read<bool>("ClockFixing"));
        // The work count is also still 0, so the missing portrait ended the step before the work
        // was counted.
        EXPECT_EQ(this->template Read<int32_t>("counter"), 0);
    }
}

// The work count is a 32-bit number a scenario may set anywhere: at its top it wraps round,
// and only a step that finds it at 0 stops the agent.
TYPED_TEST(DistractableTest, WorkCountWrapsAtItsTop) {
    this->guard->ClockWorkingTimer = 10;
    this->Flags(true, false, false);
    this->Write("counter", std::numeric_limits<int32_t>::max());
    this->MoveTo(kClock);
    this->Steps(1);
    EXPECT_EQ(this->template Read<int32_t>("counter"), std::numeric_limits<int32_t>::min());
    // The step found the count at its maximum, not at 0, so the agent was left on.
    EXPECT_TRUE(this->nav->enabled());
    // The first step finds -1 and leaves 0, which does not stop the agent; the next finds 0 and
    // does. The test goes by the value found, not the value left.
    this->Write("counter", -1);
    this->Steps(1);
    EXPECT_EQ(this->template Read<int32_t>("counter"), 0);
    this->Steps(1);
    EXPECT_FALSE(this->nav->enabled());
}

template <class Guard>
void DistractableTest<Guard>::PlayPhase(const PhaseCase& c) {
    auto& t = *this;
    const bool clock = std::string(c.device) == "clock";
    t.Flags(clock, !clock, false);
    t.MoveTo(clock ? kClock : kSound);
    // Must match the working times set in the constructor: 0.05 ends on step three, 0.07 on step
    // four.
    const int steps = clock ? 3 : 4;
    // Stops one step short, to show the guard still at work with its timer running before the last
    // step ends the phase.
    t.Steps(steps - 1);
    EXPECT_TRUE(t.anim->GetBool("CanAction"));
    EXPECT_GT(t.Number("WorkTimer"), 0);
    t.Steps(1);
    EXPECT_FLOAT_EQ(t.Number("WorkTimer"), 0);
    // A phase that does not end with the walk leaves the guard in its work pose, so CanAction
    // stays true.
    EXPECT_EQ(t.anim->GetBool("CanAction"), !c.endsWithWalk);
    // Gives true for each variable that has fallen, in the order the rows use.
    auto cleared = [&] {
        return std::array<bool, 3>{!t.clockChart->GetBooleanVariable("ClockInteracted"),
                                   !t.sound1Chart->GetBooleanVariable("Sound1Interacted"),
                                   !t.sound2Chart->GetBooleanVariable("Sound2Interacted")};
    };
    EXPECT_EQ(cleared(), (std::array<bool, 3>{c.clearedAtOnce[0], c.clearedAtOnce[1], c.clearedAtOnce[2]}));
    // Walked off, so no second phase ends during the wait.
    t.MoveTo(kAway);
    // 45 steps are 0.9 seconds and the 10 below make 1.1, so the two checks stand on either side
    // of the one-second wait.
    t.Steps(45);
    EXPECT_EQ(cleared(), (std::array<bool, 3>{c.clearedAtOnce[0], c.clearedAtOnce[1], c.clearedAtOnce[2]}));
    EXPECT_EQ(t.Logged("LOL"), 0);
    t.Steps(10);
    EXPECT_EQ(cleared(),
              (std::array<bool, 3>{c.clearedAfterASecond[0], c.clearedAfterASecond[1], c.clearedAfterASecond[2]}));
    EXPECT_EQ(t.Logged("LOL"), c.lol);
}

// Rows: Enemy1AI, Enemy2AI, TTenemyAI.
template <class Guard>
const PhaseCase& ByClass(const PhaseCase (&rows)[3]) {
    // The rows are matched by position, so a table in another order would test a class against
    // another's values. The result refers into the caller's array, which must outlive its use.
    if constexpr (std::is_same_v<Guard, Enemy1AI>) return rows[0];
    if constexpr (std::is_same_v<Guard, Enemy2AI>) return rows[1];
    return rows[2];
}

TYPED_TEST(DistractableTest, ClockWorkEndsAndTheClockIsCleared) {
    // Enemy2AI clears the clock the moment the work is done and keeps its work pose.
    const PhaseCase rows[3] = {
        {"clock", true, {false, false, false}, {true, false, false}, 0},
        {"clock", false, {true, false, false}, {true, false, false}, 0},
        {"clock", true, {false, false, false}, {true, false, false}, 0},
    };
    this->PlayPhase(ByClass<TypeParam>(rows));
}

TYPED_TEST(DistractableTest, MusicWorkEndsAndItsVariableIsClearedASecondLater) {
    // The classes part only in what falls after the wait: Sound1Interacted, Sound2Interacted, or
    // both together with one logged "LOL".
    const PhaseCase rows[3] = {
        {"sound", true, {false, false, false}, {false, true, false}, 0},
        {"sound", true, {false, false, false}, {false, false, true}, 0},
        {"sound", true, {false, false, false}, {false, true, true}, 1},
    };
    this->PlayPhase(ByClass<TypeParam>(rows));
}

TYPED_TEST(DistractableTest, ShortWorkingTimeEndsAgainDuringTheWaitAndResetsTwice) {
    // Working time 0: every work step ends a phase and starts its own reset.
    this->guard->SoundWorkingTimer = 0;
    this->Flags(false, true, false);
    this->MoveTo(kSound);
    // Each step takes the timer to 0.02, past 0, so two resets start 0.02 seconds apart.
    this->Steps(2);
    this->MoveTo(kAway);
    // 60 steps are 1.2 seconds, which lets both resets run out. Only TTenemyAI logs a line per
    // reset, so the other classes are expected to show 0.
    this->Steps(60);
    EXPECT_EQ(this->Logged("LOL"), (std::is_same_v<TypeParam, TTenemyAI> ? 2 : 0));
}

}  // namespace
}  // namespace guards_test
