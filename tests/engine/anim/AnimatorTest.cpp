// Animator state machines: the shipped controllers, settling, faults and frozen time.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace {

// Checks that animator state machines follow their bool parameters, report the right pose and
// time, and refuse bad names and bad files. The fixture tests put an Animator into the empty scene
// of a real engine, set parameters, run a frame and read the state back. SetBool stores a value
// and the next frame acts on it, so the frame between setting and reading matters. The tests at
// the end need no engine and hand JSON text straight to AnimatorController::Parse.
constexpr float kFrame = 1.0f / 60.0f;

class AnimatorTest : public testing::Test {
protected:
    engine::Engine engine;
    // Must stay below engine: members are initialised in declaration order, and this one comes
    // from a call on it.
    engine::Scene& scene = engine.StartEmptyScene("Anim");

    // The controller name also names the object. An unknown name does not throw here;
    // ControllerNamesStayInTheAnimatorsFolder relies on the fault waiting until a parameter is
    // first used.
    engine::Animator& AddAnimator(const char* controller) {
        auto& animator = scene.CreateObject(controller).AddComponent<engine::Animator>();
        animator.controller = controller;
        return animator;
    }
};

// Each step sets parameters, runs one frame, and names the state it should show; the steps of
// a controller run in order on one animator, so every state is also left again.
struct Step {
    // Changes only: a parameter not listed keeps its value from the earlier steps, and an empty
    // list just runs a frame.
    std::vector<std::pair<const char*, bool>> set;
    const char* state;
};
struct ControllerCase {
    const char* controller;
    std::vector<Step> steps;
};

TEST_F(AnimatorTest, ShippedControllersFollowTheirParameters) {
    // Several steps pin down which parameter wins. For the player, CanStop set during Action
    // leaves Action showing. For the patrol, CanF2BTurn changes nothing while CanPatrol is still
    // true, and the turn starts once CanPatrol goes false.
    const ControllerCase cases[] = {
        {"player",
         {{{}, "Idle"},
          {{{"CanWalk", true}}, "Walk"},
          {{{"CanStop", true}}, "Stop"},
          {{{"CanStop", false}}, "Walk"},
          {{{"CanAction", true}, {"CanWalk", false}}, "Action"},
          {{{"CanStop", true}}, "Action"},
          {{{"CanAction", false}, {"CanStop", false}}, "Idle"}}},
        {"guard",
         {{{}, "Idle"},
          {{{"CanWalk", true}}, "Walk"},
          {{{"CanAction", true}}, "Action"},  // work shows even while walking is asked for
          {{{"CanAction", false}}, "Walk"},
          {{{"CanWalk", false}}, "Idle"},
          {{{"CanAction", true}}, "Action"}}},
        {"patrol",
         {{{}, "Idle"},
          {{{"GoIdeal", true}}, "Idle"},
          {{{"CanPatrol", true}}, "Patrol"},
          {{{"CanF2BTurn", true}}, "Patrol"},
          {{{"CanPatrol", false}}, "F2BTurn"},
          {{{"CanB2FTurn", true}}, "B2FTurn"},
          {{{"StartAction", true}}, "StartAction"},
          {{{"CanAction", true}}, "Action"},
          {{{"EndAction", true}}, "EndAction"}}},
        {"device", {{{}, "Idle"}, {{{"CanAnimate", true}}, "Animate"}, {{{"CanAnimate", false}}, "Idle"}}},
    };
    for (const ControllerCase& c : cases) {
        // Animators of earlier controllers stay in the scene and keep running; parameters belong
        // to one animator, so they do not disturb this one.
        auto& animator = AddAnimator(c.controller);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(std::string(c.controller) + " step " + std::to_string(i));
            // The whole set goes in before the frame, so the player's CanAction on and CanWalk off
            // are seen as a single change from Walk to Action.
            for (auto [name, value] : c.steps[i].set) animator.SetBool(name, value);
            engine.RunFrame(kFrame);
            EXPECT_EQ(animator.currentStateName(), c.steps[i].state);
        }
    }
}

// Figures stride in the moving states, work in the working ones and rest in every other.
TEST_F(AnimatorTest, ShippedControllersPoseTheirStates) {
    using engine::Pose;
    struct Case {
        const char* controller;
        std::vector<std::pair<const char*, Pose>> moving;  // every state not listed rests
    };
    const Case cases[] = {
        {"player", {{"Walk", Pose::Stride}, {"Action", Pose::Work}}},
        {"guard", {{"Walk", Pose::Stride}, {"Action", Pose::Work}}},
        {"patrol", {{"Patrol", Pose::Stride}, {"Action", Pose::Work}}},
        {"device", {}},
    };
    for (const Case& c : cases) {
        auto controller = engine::AnimatorController::Load(c.controller);
        // Goes through the controller's own state list rather than the table, so a state added to
        // a shipped file with a moving or working pose fails here until it is listed above.
        for (size_t s = 0; s < controller->states().size(); ++s) {
            const std::string& state = controller->states()[s];
            SCOPED_TRACE(std::string(c.controller) + " " + state);
            Pose wanted = Pose::Rest;
            for (auto [name, pose] : c.moving) {
                // state is a std::string, so this compares text and not pointers.
                if (state == name) wanted = pose;
            }
            EXPECT_EQ(controller->PoseOf(static_cast<int>(s)), wanted);
        }
    }
    // The loop above asks the controller; from here on a live animator must report the pose of the
    // state it is in, and change it together with the state.
    auto& animator = AddAnimator("guard");
    engine.RunFrame(kFrame);
    EXPECT_EQ(animator.pose(), Pose::Rest);
    animator.SetBool("CanWalk", true);
    engine.RunFrame(kFrame);
    EXPECT_EQ(animator.pose(), Pose::Stride);
}

TEST_F(AnimatorTest, ShippedParametersDefaultToFalse) {
    const std::pair<const char*, std::vector<const char*>> controllers[] = {
        {"player", {"CanWalk", "CanAction", "CanStop"}},
        {"guard", {"CanWalk", "CanAction"}},
        {"patrol", {"CanPatrol", "CanF2BTurn", "CanB2FTurn", "CanAction", "StartAction", "EndAction", "GoIdeal"}},
        {"device", {"CanAnimate"}},
    };
    for (auto& [controller, parameters] : controllers) {
        auto& animator = AddAnimator(controller);
        for (const char* p : parameters) {
            SCOPED_TRACE(std::string(controller) + "." + p);
            // Read before any frame has run, so the values come straight from the controller's
            // defaults.
            EXPECT_FALSE(animator.GetBool(p));
        }
        // GetBool throws on an unknown name, so the loop proves that the listed parameters exist.
        // The equal count then proves that the controller has no others, which makes a new
        // parameter in a file fail until it is added here.
        EXPECT_EQ(engine::AnimatorController::Load(controller)->parameters().size(), parameters.size());
    }
}

TEST_F(AnimatorTest, UnknownParameterIsAFaultNamingItAndTheController) {
    auto& animator = AddAnimator("guard");
    // A plain try block instead of EXPECT_THROW, because the message is examined too. The searched
    // names include their quotes, so the message has to quote them.
    try {
        animator.SetBool("CanFly", true);
        FAIL() << "no fault";
    } catch (const engine::ConfigFault& fault) {
        EXPECT_NE(std::string(fault.what()).find("\"CanFly\""), std::string::npos) << fault.what();
        EXPECT_NE(std::string(fault.what()).find("\"guard\""), std::string::npos) << fault.what();
    }
    EXPECT_THROW(animator.GetBool("CanFly"), engine::ConfigFault);
}

TEST_F(AnimatorTest, ControllerNamesStayInTheAnimatorsFolder) {
    // Covers climbing out of the folder, subfolders with either slash, a bare parent, an empty
    // name, and a well-formed name that has no controller.
    for (const char* name : {"../scenes/build", "sub/guard", "sub\\guard", "..", "", "missing"}) {
        SCOPED_TRACE(name);
        auto& animator = AddAnimator(name);
        EXPECT_THROW(animator.SetBool("CanWalk", true), engine::ConfigFault);
    }
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesStateAndClock) {
    auto& animator = AddAnimator("guard");
    animator.SetBool("CanWalk", true);
    engine.RunFrame(kFrame);
    // The frame that enters Walk leaves its clock at 0, as the last check of this test shows for
    // Idle, so a second frame is needed before stateTime is above zero.
    engine.RunFrame(kFrame);
    const float walked = animator.stateTime();
    EXPECT_GT(walked, 0.0f);

    engine::Time::SetTimeScale(0);
    // The change is accepted while time stands still but must not be acted on: ten frames later
    // the state is still Walk and its clock has not moved.
    animator.SetBool("CanWalk", false);
    for (int i = 0; i < 10; ++i) engine.RunFrame(kFrame);
    EXPECT_EQ(animator.currentStateName(), "Walk");
    EXPECT_FLOAT_EQ(animator.stateTime(), walked);

    engine::Time::SetTimeScale(1);
    // One frame at normal speed is enough to act on the stored change, and entering Idle starts
    // the clock again from 0.
    engine.RunFrame(kFrame);
    EXPECT_EQ(animator.currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(animator.stateTime(), 0.0f);
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsItsState) {
    auto& animator = AddAnimator("device");
    // Disabled before its first frame, the animator still takes the parameter and reports its
    // starting state. The stored value takes effect in the first frame after it is enabled again.
    animator.SetEnabled(false);
    animator.SetBool("CanAnimate", true);
    engine.RunFrame(kFrame);
    EXPECT_EQ(animator.currentStateName(), "Idle");
    animator.SetEnabled(true);
    engine.RunFrame(kFrame);
    EXPECT_EQ(animator.currentStateName(), "Animate");
}

TEST_F(AnimatorTest, RegisteredStateIsReadOnly) {
    auto& animator = AddAnimator("device");
    animator.SetBool("CanAnimate", true);
    engine.RunFrame(kFrame);
    const engine::FieldInfo* state = engine::Registry::Get().Find("Animator")->FindField("state");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->get(animator), "Animate");
    // Setting a field needs a resolver for object references. The state is plain text, so one that
    // finds nothing will do.
    struct NoRefs : engine::RefResolver {
        engine::GameObject* FindObject(std::string_view) override { return nullptr; }
    } none;
    // Writing to the field is ignored without a fault, and the animator stays in Animate.
    state->set(animator, "Idle", none);
    EXPECT_EQ(animator.currentStateName(), "Animate");
    // Parameters, unlike the state, can be changed through the registry: the operation is called
    // by name on the object and takes the parameter name as its argument.
    engine::Registry::Get().CallOperation(animator.gameObject(), "Animator.SetFalse", "CanAnimate");
    EXPECT_FALSE(animator.GetBool("CanAnimate"));
}

TEST(AnimatorControllerTest, ChainsSettleInOneStepAndRingsStop) {
    auto chain = engine::AnimatorController::Parse(R"({
        "parameters": {"Go": true},
        "states": ["A", "B", "C"],
        "transitions": [
            {"from": "A", "to": "B", "when": {"Go": true}},
            {"from": "B", "to": "C", "when": {"Go": true}}
        ]})",
                                                   "chain.json");
    // Settle takes a state index and the parameter values in order, and returns the index where it
    // comes to rest. With Go true it passes from A (0) through B (1) to C (2) in one call.
    EXPECT_EQ(chain->Settle(0, chain->defaults()), 2);
    // Go is given as false here in place of its default, so no transition applies and A stays.
    EXPECT_EQ(chain->Settle(0, {false}), 0);

    auto ring = engine::AnimatorController::Parse(R"({
        "states": ["A", "B"],
        "transitions": [{"from": "A", "to": "B"}, {"from": "B", "to": "A"}]})",
                                                  "ring.json");
    // Transitions without a "when" have no condition to fail, so A and B lead to each other
    // without end. The test asks that the call returns with a valid index and leaves open which of
    // the two it is.
    const int settled = ring->Settle(0, {});
    EXPECT_TRUE(settled == 0 || settled == 1);
}

TEST(AnimatorControllerTest, BadControllerNamesFileAndPlace) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    const Case cases[] = {
        {"[1]", "not a JSON object"},
        {R"({"states": []})", "\"states\""},
        {R"({"parameters": {"Go": 1}, "states": ["A"]})", "parameter \"Go\""},
        {R"({"states": ["A", "A"]})", "listed twice"},
        {R"({"states": ["A"], "transitions": [{"to": "B"}]})", "transition 0"},
        {R"({"states": ["A"], "transitions": [{"from": "Z", "to": "A"}]})", "no state \"Z\""},
        {R"({"states": ["A"], "transitions": [{"to": "A", "when": {"Go": true}}]})", "no parameter \"Go\""},
        {R"({"states": ["A"], "poses": {"B": "stride"}})", "no state \"B\""},
        {R"({"states": ["A"], "poses": {"A": "dance"}})", "wanted stride, work or rest"},
        {R"({"states": ["A"], "poses": ["A"]})", "\"poses\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // The file name is just a label for the message; the text comes from the table.
            engine::AnimatorController::Parse(c.text, "bad.json");
            // Does not end the test, so the remaining cases still run after one is wrongly
            // accepted.
            ADD_FAILURE() << "accepted";
        } catch (const engine::ConfigFault& fault) {
            const std::string what = fault.what();
            // rfind with position 0 matches at the very start only, which makes this a prefix
            // check.
            EXPECT_EQ(what.rfind("bad.json: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
        }
    }
}

}  // namespace
