// The flowchart interpreter: the events that start blocks, each command, variables, and how
// running blocks end.
#include "engine/flow/Flowchart.h"

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/flow/FlowFixture.h"

namespace flowtest {

// Makes the probe known to the registry, so scene text can name the component and call
// "FlowProbe.Ping" or "FlowProbe.Echo". The load tests use the same names, and their
// unknown-operation case needs "Dance" to stay unregistered. The echoes list is not a registered
// field; tests read it straight from the component.
TIPTOE_REGISTER(FlowProbe) {
    registry.Type<FlowProbe>("FlowProbe")
        .Field("pings", &FlowProbe::pings)
        .Operation("Ping", &FlowProbe::Ping)
        .Operation("Echo", &FlowProbe::Echo);
}

namespace {

using FlowchartTest = FlowFixture;

// One object carrying a flowchart with the variable "Done" and the given blocks, plus a probe.
std::string ChartObject(const std::string& name, const std::string& blocks, bool active = true) {
    // Both name and blocks are pasted in unescaped, so name must hold no quotes and blocks must be
    // a JSON array. The probe sits on the chart's own object because a call without a target goes
    // there. Both variables start false, so a true one proves that a set command ran.
    return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "components": [{"type": "FlowProbe"},
               {"type": "Flowchart", "variables": {"Done": false, "Other": false}, "blocks": )" +
           blocks + "}]}";
}

// Covers an object active from the start and one switched on later, which must not begin its block
// before then.
TEST_F(FlowchartTest, StartBlocksRunWhenTheObjectBecomesActive) {
    Load("[" + ChartObject("AtStart", R"([{"name": "Go", "on": {"event": "start"},
                                          "commands": [{"set": {"var": "Done", "value": true}}]}])") +
         "," +
         ChartObject("Later", R"([{"name": "Go", "on": {"event": "start"},
                                         "commands": [{"call": {"operation": "FlowProbe.Ping"}}]}])",
                     false) +
         "]");
    Frames();
    EXPECT_TRUE(Var("AtStart", "Done"));
    // The inactive object has been through a frame as well, so a zero here means its start event
    // was held back.
    EXPECT_EQ(Probe("Later").pings, 0);

    // Activation alone is the trigger; the frame after it gives the block time to run.
    Object("Later").SetActive(true);
    Frames();
    EXPECT_EQ(Probe("Later").pings, 1);
    // Staying active starts nothing more; each new activation starts the dialogue again.
    Frames(3);
    EXPECT_EQ(Probe("Later").pings, 1);
    // Off and on again with no frame in between still counts as a new activation, so the switch
    // must not be judged only by comparing states from frame to frame.
    Object("Later").SetActive(false);
    Object("Later").SetActive(true);
    Frames();
    EXPECT_EQ(Probe("Later").pings, 2);
}

// Both blocks ping the same probe, so a count of zero clears the start event and the message at
// once.
TEST_F(FlowchartTest, DisabledFlowchartStartsNoBlock) {
    Load("[" +
         ChartObject("Chart", R"([{"name": "Go", "on": {"event": "start"},
                                        "commands": [{"call": {"operation": "FlowProbe.Ping"}}]},
                                       {"name": "Heard", "on": {"event": "message", "message": "Hey"},
                                        "commands": [{"call": {"operation": "FlowProbe.Ping"}}]}])",
                     false) +
         "]");
    // The object is loaded inactive so that the chart can be disabled before its first activation.
    // With the object active from the start, the start event could come first.
    Chart("Chart").SetEnabled(false);
    Object("Chart").SetActive(true);
    // Sent while the object is active, so the disabled component is the one reason left for the
    // block to stay idle.
    engine::FlowSystem::Current()->Send("Hey");
    Frames(2);
    EXPECT_EQ(Probe("Chart").pings, 0);
}

// A device with a collider in front of the camera, a player somewhere, and a tapped block.
struct TapCase {
    const char* name;
    // World position. Only x and z reach the scene text; the height is written as 0.
    glm::vec3 player;
    bool buttonOverDevice;
    int pings;
};

// A tap has to hit the object, find the player within range and not be taken by the interface. The
// cases break the last two conditions one at a time.
TEST_F(FlowchartTest, TappedStartsOnlyWithThePlayerInRangeAndNotThroughAButton) {
    // The clock stands at the origin with a range of 2.5. A player at x 1.5 is within it and one
    // at x 6 is not. The third case keeps the player at 1.5, so the button alone accounts for the
    // missing ping.
    const TapCase cases[] = {
        {"player beside the device", {1.5f, 0, 0}, false, 1},
        {"player too far", {6, 0, 0}, false, 0},
        {"press taken by a button", {1.5f, 0, 0}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // std::to_string writes 1.5 as 1.500000, which is still a valid JSON number.
        std::string player = R"({"name": "Player", "tag": "Player", "transform": {"position": [)" +
                             std::to_string(c.player.x) + ", 0, " + std::to_string(c.player.z) + "]}}";
        // The leading comma belongs to the optional part, so the array stays valid JSON when the
        // button is left out.
        std::string button = c.buttonOverDevice ? R"(,{"name": "Hud", "components": [{"type": "Canvas"}]},
                 {"name": "Cover", "parent": "Hud", "components": [{"type": "RectTransform", "size": [1280, 720]},
                   {"type": "Image"}, {"type": "Button"}]})"
                                                : "";
        // A fresh scene for each case gives a fresh probe, so pings counts the taps of this case
        // alone.
        Load(std::string("[") + kCamera + "," + player + button + R"(,
            {"name": "Clock", "transform": {"position": [0, 0, 0]},
             "components": [{"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "FlowProbe"},
               {"type": "Flowchart", "variables": {}, "blocks": [
                 {"name": "Operate", "on": {"event": "tapped", "object": "@Clock", "range": 2.5},
                  "commands": [{"call": {"operation": "FlowProbe.Ping"}}]}]}]}])");
        Frames();
        TapWorld({0, 0, 0});
        EXPECT_EQ(Probe("Clock").pings, c.pings);
    }
}

// This event gives no range and the scene has no player, yet the second tap works: distance
// matters only when a range is asked for.
TEST_F(FlowchartTest, TapOnAnotherObjectStartsNothing) {
    Load(std::string("[") + kCamera + R"(,
        {"name": "Wall", "transform": {"position": [3, 0, 0]}, "components": [{"type": "BoxCollider"}]},
        {"name": "Clock", "components": [{"type": "BoxCollider"}, {"type": "FlowProbe"},
           {"type": "Flowchart", "blocks": [{"name": "Operate", "on": {"event": "tapped", "object": "@Clock"},
              "commands": [{"call": {"operation": "FlowProbe.Ping"}}]}]}]}])");
    Frames();
    TapWorld({3, 0, 0});
    EXPECT_EQ(Probe("Clock").pings, 0);
    // Proves that the chart does answer taps, so the zero above comes from hitting the wall and
    // not from a broken scene.
    TapWorld({0, 0, 0});
    EXPECT_EQ(Probe("Clock").pings, 1);
}

// The trigger box is 2 wide around the origin, so it reaches from -1 to 1 on each axis. Player and
// Guard start 10 units away on opposite sides and are moved in by hand.
TEST_F(FlowchartTest, PlayerEnteringTheTriggerStartsTheBlockOncePerEntry) {
    Load(R"([{"name": "Halt", "transform": {"position": [0, 0, 0]},
              "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}]},
             {"name": "Player", "tag": "Player", "transform": {"position": [10, 0, 0]},
              "components": [{"type": "SphereCollider", "radius": 0.4}]},
             {"name": "Guard", "transform": {"position": [-10, 0, 0]},
              "components": [{"type": "SphereCollider", "radius": 0.4}]},
             {"name": "Dialogue", "components": [{"type": "FlowProbe"}, {"type": "Flowchart", "blocks": [
               {"name": "Talk", "on": {"event": "playerEnters", "object": "@Halt"},
                "commands": [{"call": {"operation": "FlowProbe.Ping"}}]}]}]}])");
    // Lets the scene settle with nobody inside, so that the later moves register as entries.
    Frames(3);
    // Guard has the same collider as Player but no Player tag.
    Object("Guard").transform().SetPosition({0, 0, 0});
    Frames(3);
    EXPECT_EQ(Probe("Dialogue").pings, 0) << "only the player counts";

    // Guard is still in the box, so this also shows that another body inside does not hide the
    // player's entry.
    Object("Player").transform().SetPosition({0, 0, 0});
    Frames(5);
    EXPECT_EQ(Probe("Dialogue").pings, 1) << "staying inside is one entry";
    // The player has to be seen outside for some frames before coming back counts as a second
    // entry.
    Object("Player").transform().SetPosition({10, 0, 0});
    Frames(3);
    // Returns to x 0.5 instead of the centre, which is still inside the box's half width of 1.
    Object("Player").transform().SetPosition({0.5f, 0, 0});
    Frames(3);
    EXPECT_EQ(Probe("Dialogue").pings, 2);
}

// Follows one chain: the key starts Sender's block, its message reaches two other charts, and each
// runs the block that listens for it.
TEST_F(FlowchartTest, KeysAndMessagesStartBlocksOfEveryFlowchart) {
    Load("[" + ChartObject("Sender", R"([{"name": "Shortcut", "on": {"event": "key", "key": "f"},
                                         "commands": [{"send": {"message": "Alarm"}}]}])") +
         "," + ChartObject("First", R"([{"name": "Hear", "on": {"event": "message", "message": "Alarm"},
                                        "commands": [{"call": {"operation": "FlowProbe.Ping"}}]}])") +
         "," + ChartObject("Second", R"([{"name": "Hear", "on": {"event": "message", "message": "Alarm"},
                                         "commands": [{"call": {"operation": "FlowProbe.Ping"}}]},
                                        {"name": "Deaf", "on": {"event": "message", "message": "Other"},
                                         "commands": [{"set": {"var": "Done", "value": true}}]}])") +
         "]");
    Frames();
    // The key is held for one frame and released in the next. The counts of 1 below show that the
    // release does not start the block again.
    engine::Input::InjectKey("f", true);
    Frames();
    engine::Input::InjectKey("f", false);
    Frames();
    EXPECT_EQ(Probe("First").pings, 1);
    EXPECT_EQ(Probe("Second").pings, 1);
    // The block named "Deaf" listens for another message, so a true value here would mean that
    // message names are not compared.
    EXPECT_FALSE(Var("Second", "Done"));
}

// Each command on its own: the block's commands, then what the player or designer would see.
struct CommandCase {
    const char* name;
    const char* commands;
    // Frames to run before check looks at the result; only the waiting cases need more than one.
    int frames;
    // Gets the fixture as an argument. Calls through a plain fixture reference need the helpers to
    // be public, since protected access would be limited to the derived test class.
    std::function<void(FlowchartTest&)> check;
};

// Every row goes into the same scene as a block run at start, with a second block to jump to and a
// Target object to act on.
TEST_F(FlowchartTest, CommandsDoWhatTheySay) {
    std::vector<std::string> played;
    // The listener holds a reference to the local list, so it has to be taken off before this
    // function returns.
    engine::Audio::SetPlayListener([&](const std::string& clip, bool) { played.push_back(clip); });
    const CommandCase cases[] = {
        {"set", R"([{"set": {"var": "Done", "value": true}}])", 1,
         [](FlowchartTest& t) { EXPECT_TRUE(t.Var("Chart", "Done")); }},
        {"if takes then", R"([{"set": {"var": "Other", "value": true}},
                              {"if": {"var": "Other", "then": [{"set": {"var": "Done", "value": true}}],
                                      "else": [{"call": {"operation": "FlowProbe.Ping"}}]}}])",
         1,
         [](FlowchartTest& t) {
             // The "if" here has no "equals" and takes its "then" branch because Other was set to
             // true just before.
             EXPECT_TRUE(t.Var("Chart", "Done"));
             EXPECT_EQ(t.Probe("Chart").pings, 0);
         }},
        {"if takes else", R"([{"if": {"var": "Other", "equals": true, "then": [{"set": {"var": "Done", "value": true}}],
                                      "else": [{"call": {"operation": "FlowProbe.Ping"}}]}},
                              {"call": {"operation": "FlowProbe.Ping"}}])",
         1,
         [](FlowchartTest& t) {
             // Other is still false, so comparing it with true fails. One ping comes from "else"
             // and one from the command after the "if", which makes 2.
             EXPECT_FALSE(t.Var("Chart", "Done"));
             EXPECT_EQ(t.Probe("Chart").pings, 2) << "else branch, then the command after the if";
         }},
        {"call without and with an argument",
         R"([{"call": {"target": "@Target", "operation": "FlowProbe.Ping"}},
             {"call": {"target": "@Target", "operation": "FlowProbe.Echo", "arg": "hello"}}])",
         1,
         [](FlowchartTest& t) {
             // The call names Target, so the ping lands there and the chart's own probe stays at
             // zero.
             EXPECT_EQ(t.Probe("Target").pings, 1);
             EXPECT_EQ(t.Probe("Chart").pings, 0);
             EXPECT_EQ(t.Probe("Target").echoes, std::vector<std::string>{"hello"});
         }},
        {"activate", R"([{"activate": {"object": "@Target", "value": false}}])", 1,
         [](FlowchartTest& t) { EXPECT_FALSE(t.Object("Target").activeSelf()); }},
        {"enable", R"([{"enable": {"target": "@Target", "component": "FlowProbe", "value": false}}])", 1,
         [](FlowchartTest& t) {
             // Both objects carry a FlowProbe, so this checks that only the one on the named
             // target is switched off.
             EXPECT_FALSE(t.Probe("Target").enabled());
             EXPECT_TRUE(t.Probe("Chart").enabled());
         }},
        {"play", R"([{"play": {"clip": "chime"}}])", 1,
         [&played](FlowchartTest&) { EXPECT_EQ(played, std::vector<std::string>{"chime"}); }},
        {"jump", R"([{"jump": {"block": "Elsewhere"}}, {"call": {"operation": "FlowProbe.Ping"}}])", 1,
         [](FlowchartTest& t) {
             // Done is set by the block jumped to, and the ping written after the jump must not
             // run.
             EXPECT_TRUE(t.Var("Chart", "Done"));
             EXPECT_EQ(t.Probe("Chart").pings, 0) << "a jump leaves the block";
         }},
        {"stop", R"([{"stop": {}}, {"set": {"var": "Done", "value": true}}])", 1,
         [](FlowchartTest& t) { EXPECT_FALSE(t.Var("Chart", "Done")); }},
        {"wait, not yet", R"([{"wait": {"seconds": 1}}, {"set": {"var": "Done", "value": true}}])", 50,
         [](FlowchartTest& t) { EXPECT_FALSE(t.Var("Chart", "Done")); }},
        {"wait, over", R"([{"wait": {"seconds": 1}}, {"set": {"var": "Done", "value": true}}])", 70,
         [](FlowchartTest& t) { EXPECT_TRUE(t.Var("Chart", "Done")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier rows must leave nothing behind, because the play case compares the entire list.
        played.clear();
        // "Elsewhere" has no event, so it runs only when jumped to. If it ran unasked it would set
        // Done and spoil the stop case and the unfinished wait.
        Load("[" +
             ChartObject("Chart", std::string(R"([{"name": "Run", "on": {"event": "start"}, "commands": )") +
                                      c.commands + R"(}, {"name": "Elsewhere", "commands": [
                                                {"set": {"var": "Done", "value": true}}]}])") +
             R"(, {"name": "Target", "components": [{"type": "FlowProbe"}]}])");
        // The two wait rows lie on either side of the one-second mark: after 50 frames the
        // variable is still false, after 70 it is true.
        Frames(c.frames);
        c.check(*this);
    }
    // The time to remove the listener is now: it refers to a list that is about to go out of
    // scope.
    engine::Audio::SetPlayListener({});
}

// A wait counts game time, so frames that pass at time scale 0 do not shorten it.
TEST_F(FlowchartTest, WaitStopsWhileTheGameIsPaused) {
    Load("[" + ChartObject("Chart", R"([{"name": "Run", "on": {"event": "start"},
        "commands": [{"wait": {"seconds": 0.5}}, {"set": {"var": "Done", "value": true}}]}])") +
         "]");
    // Starts the block at normal speed, so the pause falls in the middle of the wait.
    Frames();
    engine::Time::SetTimeScale(0);
    // Far more frames than the wait needs: at normal speed the 40 frames below are enough to
    // finish it.
    Frames(120);
    EXPECT_FALSE(Var("Chart", "Done"));
    // Resumes the wait, and also puts back a setting that is shared beyond this scene.
    engine::Time::SetTimeScale(1);
    Frames(40);
    EXPECT_TRUE(Var("Chart", "Done"));
}

// The ping comes before the wait, so pings counts the starts of the block, including those of runs
// that have not finished.
TEST_F(FlowchartTest, RunningBlockDoesNotStartAgainUntilItEnds) {
    Load("[" + ChartObject("Chart", R"([{"name": "Work", "on": {"event": "message", "message": "Go"},
        "commands": [{"call": {"operation": "FlowProbe.Ping"}}, {"wait": {"seconds": 0.5}}]}])") +
         "]");
    auto* system = engine::FlowSystem::Current();
    system->Send("Go");
    Frames();
    // Arrives while the block is in its wait. It is dropped and not saved up, as the final count
    // of 2 shows: a saved message would have added a third ping.
    system->Send("Go");
    Frames(5);
    EXPECT_EQ(Probe("Chart").pings, 1);
    EXPECT_TRUE(Chart("Chart").IsRunning("Work"));
    // Outlasts the half-second wait, so the block ends by itself.
    Frames(40);
    EXPECT_FALSE(Chart("Chart").IsRunning("Work"));
    // The same message works again once the block has ended.
    system->Send("Go");
    Frames();
    EXPECT_EQ(Probe("Chart").pings, 2);
}

// Waiter is stopped in the middle of a timed wait and Talker in the middle of a line, the two ways
// a block is held up here.
TEST_F(FlowchartTest, DeactivatingTheObjectEndsItsBlocksAndClosesItsBox) {
    Load("[" + ChartObject("Waiter", R"([{"name": "Run", "on": {"event": "start"},
             "commands": [{"wait": {"seconds": 0.5}}, {"set": {"var": "Done", "value": true}}]}])") +
         "," + ChartObject("Talker", R"([{"name": "Run", "on": {"event": "start"},
             "commands": [{"say": {"who": "Guard", "text": "Halt!"}}, {"set": {"var": "Done", "value": true}}]}])") +
         "]");
    Frames(2);
    // Fatal on failure: unless the line is showing, switching Talker off would prove nothing about
    // closing the box.
    ASSERT_EQ(DialogueLine(), "Halt!");
    Object("Waiter").SetActive(false);
    Object("Talker").SetActive(false);
    // Longer than Waiter's half second, so a block that had only been left to run on would have
    // set Done by now.
    Frames(60);
    EXPECT_FALSE(Var("Waiter", "Done"));
    EXPECT_FALSE(Var("Talker", "Done"));
    EXPECT_FALSE(DialogueShown());
    // The block has to be gone from the chart, not merely held until the object is active again.
    EXPECT_EQ(Chart("Waiter").runningBlocks(), 0u);
}

// The chart is switched off by its own first command while the block is being run, and the command
// after it must not follow.
TEST_F(FlowchartTest, BlockThatSwitchesOffItsOwnObjectEndsThere) {
    Load("[" + ChartObject("Chart", R"([{"name": "Run", "on": {"event": "start"},
        "commands": [{"activate": {"object": "@Chart", "value": false}}, {"call": {"operation": "FlowProbe.Ping"}}]}])") +
         "]");
    Frames(2);
    EXPECT_FALSE(Object("Chart").activeSelf());
    EXPECT_EQ(Probe("Chart").pings, 0);
}

// Dialogue has to keep working when game time stands still, unlike a wait.
TEST_F(FlowchartTest, SayWaitsForContinueEvenWithTheGamePaused) {
    Load("[" + ChartObject("Chart", R"([{"name": "Run", "on": {"event": "start"}, "commands": [
        {"say": {"who": "Guard", "text": "Who goes there?"}},
        {"say": {"who": "Player", "text": "Nobody."}},
        {"set": {"var": "Done", "value": true}}]}])") +
         "]");
    // Set after loading and before the first frame, so the whole conversation runs at time scale
    // 0.
    engine::Time::SetTimeScale(0);
    Frames(3);
    ASSERT_TRUE(DialogueShown());
    EXPECT_EQ(Dialogue()->speaker(), "Guard");
    EXPECT_EQ(DialogueLine(), "Who goes there?");
    // The portrait follows the speaker: "Guard" brings up this sprite.
    EXPECT_EQ(Object("DialoguePortrait").GetComponent<engine::Image>()->sprite, "face-guard");

    ASSERT_TRUE(Press("DialogueContinue"));
    Frames();
    EXPECT_EQ(DialogueLine(), "Nobody.");
    // One press answers one line. If a press carried over, the second line would be skipped and
    // Done would already be true.
    EXPECT_FALSE(Var("Chart", "Done"));

    // A real tap on the button, released over it.
    auto centre = engine::ButtonCenter(*engine.scene(), Object("DialogueContinue"));
    // The centre is optional, so it is checked before it is dereferenced.
    ASSERT_TRUE(centre.has_value());
    TapScreen(*centre);
    Frames();
    EXPECT_TRUE(Var("Chart", "Done"));
    EXPECT_FALSE(DialogueShown());
    // The time scale outlives the scene, so it goes back to normal for the tests that follow.
    engine::Time::SetTimeScale(1);
}

// A line that asks for an action ("until"), between a line answered by Continue and the next.
struct UntilCase {
    const char* name;
    // The event as a JSON object, pasted as it stands into the second line's "until".
    const char* until;
    // Performs the action and runs the frames it needs itself, so that a key press, for example,
    // is seen both down and up.
    std::function<void(FlowchartTest&)> act;
    bool actBeforeTheLine;  // done while the first line shows
    bool answered;          // the action line is gone and the block went on
};

// Each row plays the same four steps: a plain line, the line with "until", a set command and a
// last line. The rows differ in the action and in whether it comes before or after the second line
// shows.
TEST_F(FlowchartTest, LineAskingForAnActionGoesWhenItIsDone) {
    auto tapClock = [](FlowchartTest& t) { t.TapWorld({0, 0, 0}); };
    auto tapWall = [](FlowchartTest& t) { t.TapWorld({3, 0, 0}); };
    // Moves the player from x -20 to -8, the centre of the Halt trigger, then gives the overlap
    // some frames to be noticed.
    auto enterHalt = [](FlowchartTest& t) {
        t.Object("Player").transform().SetPosition({-8, 0, 0});
        t.Frames(3);
    };
    auto sendGo = [](FlowchartTest& t) {
        engine::FlowSystem::Current()->Send("Go");
        t.Frames();
    };
    // Press and release each get a frame of their own, so no key is left held for the next row.
    auto pressKey = [](FlowchartTest& t) {
        engine::Input::InjectKey("f", true);
        t.Frames();
        engine::Input::InjectKey("f", false);
        t.Frames();
    };
    // An "until" adds a way to answer the line; Continue still works beside it.
    auto pressContinue = [](FlowchartTest& t) {
        EXPECT_TRUE(t.Press("DialogueContinue"));
        t.Frames();
    };
    // No range is given, so the tap counts although the player stands 20 units from the clock.
    const char* tapped = R"({"event": "tapped", "object": "@Clock"})";
    const char* entered = R"({"event": "playerEnters", "object": "@Halt"})";
    const char* message = R"({"event": "message", "message": "Go"})";
    const char* key = R"({"event": "key", "key": "f"})";
    // For the late rows the expected result depends on the kind of event. Taps, messages and keys
    // are moments that pass, while being inside an area is a state that still holds when the line
    // appears.
    const UntilCase cases[] = {
        {"a tap on the object", tapped, tapClock, false, true},
        {"a tap on another object", tapped, tapWall, false, false},
        {"the player walking in", entered, enterHalt, false, true},
        {"the message", message, sendGo, false, true},
        {"the key", key, pressKey, false, true},
        {"Continue as ever", tapped, pressContinue, false, true},
        // What happened before the line showed is not an answer to it...
        {"a tap before the line", tapped, tapClock, true, false},
        {"the message before the line", message, sendGo, true, false},
        {"the key before the line", key, pressKey, true, false},
        // ...but a player already standing where it asks her to go has done what it asks.
        {"the player already inside", entered, enterHalt, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clock at 0, Wall at 3 and Halt at -8 are far enough apart that a tap or a step into one
        // does not touch another.
        Load(std::string("[") + kCamera + R"(,
            {"name": "Clock", "components": [{"type": "BoxCollider"}]},
            {"name": "Wall", "transform": {"position": [3, 0, 0]}, "components": [{"type": "BoxCollider"}]},
            {"name": "Halt", "transform": {"position": [-8, 0, 0]},
             "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}]},
            {"name": "Player", "tag": "Player", "transform": {"position": [-20, 0, 0]},
             "components": [{"type": "SphereCollider", "radius": 0.4}]},)" +
             ChartObject("Chart", std::string(R"([{"name": "Run", "on": {"event": "start"}, "commands": [
                 {"say": {"text": "First."}},
                 {"say": {"text": "Act now.", "until": )") +
                                      c.until + R"(}},
                 {"set": {"var": "Done", "value": true}},
                 {"say": {"text": "Next."}}]}])") +
             "]");
        Frames(2);
        ASSERT_EQ(DialogueLine(), "First.");
        if (c.actBeforeTheLine) {
            // Carried out while "First." is up. For the early tap, that line stays, Continue
            // brings up "Act now.", and it is still there at the end with Done false.
            c.act(*this);
            ASSERT_EQ(DialogueLine(), "First.") << "only Continue answers a line without until";
            ASSERT_TRUE(Press("DialogueContinue"));
            // Several frames, so that a leftover event would have time to answer the line by
            // mistake and a player already inside has time to be noticed.
            Frames(3);
        } else {
            ASSERT_TRUE(Press("DialogueContinue"));
            Frames();
            // Makes sure that the line is on screen before the action, so these rows really test
            // an answer given in time.
            ASSERT_EQ(DialogueLine(), "Act now.");
            c.act(*this);
            Frames();
        }
        // An answered line gives way to "Next.", which stays up because nothing presses Continue
        // on it.
        EXPECT_EQ(DialogueLine(), c.answered ? "Next." : "Act now.");
        // The set command stands between the two lines, so Done confirms that the block itself
        // moved on.
        EXPECT_EQ(Var("Chart", "Done"), c.answered);
    }
}

// The same message goes out twice. The first comes from the block itself, just before its line,
// and starts "Later"; that block waits 0.1 seconds and sends the second while the line is showing.
TEST_F(FlowchartTest, LineHearsOnlyMessagesSentOnceItShows) {
    Load("[" + ChartObject("Chart", R"([{"name": "Run", "on": {"event": "start"}, "commands": [
             {"send": {"message": "Go"}},
             {"say": {"text": "Act now.", "until": {"event": "message", "message": "Go"}}},
             {"set": {"var": "Done", "value": true}}]},
           {"name": "Later", "on": {"event": "message", "message": "Go"}, "commands": [
             {"wait": {"seconds": 0.1}}, {"send": {"message": "Go"}}]}])") +
         "]");
    Frames(2);
    EXPECT_EQ(DialogueLine(), "Act now.") << "its own message went out before it showed";
    EXPECT_FALSE(Var("Chart", "Done"));
    // Enough frames for the 0.1 second wait to end and the second message to arrive.
    Frames(12);
    EXPECT_TRUE(Var("Chart", "Done")) << "the later one answers it";
    EXPECT_FALSE(DialogueShown());
}

// Guard has a portrait and Stranger has none, so moving from one line to the next checks both
// layouts in the same box.
TEST_F(FlowchartTest, WordsStartBesideTheFaceOrAtTheEdgeWithoutOne) {
    Load("[" + ChartObject("Chart", R"([{"name": "Run", "on": {"event": "start"}, "commands": [
        {"say": {"who": "Guard", "text": "Who goes there?"}},
        {"say": {"who": "Stranger", "text": "Nobody."}}]}])") +
         "]");
    Frames(3);
    ASSERT_TRUE(DialogueShown());
    // These pointers are used again after the second line appears, so the box has to keep its
    // objects from one line to the next.
    auto* face = Object("DialoguePortrait").GetComponent<engine::Image>();
    auto* words = Object("DialogueText").GetComponent<engine::RectTransform>();
    const auto* faceRect = Object("DialoguePortrait").GetComponent<engine::RectTransform>();
    // Both are dereferenced below, so a missing component stops the test here.
    ASSERT_TRUE(words && faceRect);
    ASSERT_TRUE(face->enabled());
    // The portrait's right edge is its x plus its width; the words must begin there or further
    // right.
    EXPECT_GE(words->pos.x, faceRect->pos.x + faceRect->size.x) << "the words clear the face";

    ASSERT_TRUE(Press("DialogueContinue"));
    Frames();
    ASSERT_EQ(DialogueLine(), "Nobody.");
    EXPECT_FALSE(face->enabled());
    EXPECT_LT(words->pos.x, faceRect->pos.x + faceRect->size.x) << "no empty square before the words";
    // The speaker's name keeps the same left edge as the words, so both have to move when the
    // portrait goes.
    EXPECT_EQ(Object("DialogueSpeaker").GetComponent<engine::RectTransform>()->pos.x, words->pos.x);
}

// Both charts want to speak in the same frame. The one listed first gets the box, and the other's
// line has to wait and not replace it or get lost.
TEST_F(FlowchartTest, OneBoxAtATime) {
    Load("[" + ChartObject("First", R"([{"name": "Run", "on": {"event": "start"}, "commands": [
             {"say": {"who": "Guard", "text": "First"}}]}])") +
         "," + ChartObject("Second", R"([{"name": "Run", "on": {"event": "start"}, "commands": [
             {"say": {"who": "Player", "text": "Second"}}, {"set": {"var": "Done", "value": true}}]}])") +
         "]");
    Frames(3);
    EXPECT_EQ(DialogueLine(), "First");
    // Closing the first line hands the box to the waiting one within a frame.
    ASSERT_TRUE(Press("DialogueContinue"));
    Frames();
    EXPECT_EQ(DialogueLine(), "Second");
    ASSERT_TRUE(Press("DialogueContinue"));
    Frames();
    // Second's block was held at its "say" all this time and goes on only after its own line is
    // answered.
    EXPECT_TRUE(Var("Second", "Done"));
}

// The same scene is loaded twice, so the second box must not depend on anything from the first.
TEST_F(FlowchartTest, NextSceneBuildsItsOwnBox) {
    const std::string talker = "[" + ChartObject("Chart", R"([{"name": "Run", "on": {"event": "start"}, "commands": [
        {"say": {"who": "Guard", "text": "Stop there."}}, {"set": {"var": "Done", "value": true}}]}])") +
                               "]";
    Load(talker);
    Frames(2);
    ASSERT_TRUE(DialogueShown());
    // Replaced while the box is up: the old box leaves with its scene.
    Load(talker);
    // Checked before any frame runs: the old box is gone, and a new one comes only when a line
    // needs it.
    EXPECT_EQ(Dialogue(), nullptr);
    Frames(2);
    EXPECT_EQ(DialogueLine(), "Stop there.");
    ASSERT_TRUE(Press("DialoguePanel")) << "a tap on the box moves the line on";
    Frames();
    // Shows that the new box is tied to the new chart, since the press moved that chart's block
    // on.
    EXPECT_TRUE(Var("Chart", "Done"));
}

// Options are numbered from 1 in the box's object names, in the order of the scene data, so
// "DialogueOption2" is "No" and leads to "Leave".
TEST_F(FlowchartTest, MenuJumpsToTheChosenOption) {
    Load("[" + ChartObject("Chart", R"([{"name": "Ask", "on": {"event": "start"}, "commands": [
             {"menu": {"text": "Open the door?", "options": [{"text": "Yes", "block": "Open"},
                                                              {"text": "No", "block": "Leave"}]}},
             {"call": {"operation": "FlowProbe.Ping"}}]},
         {"name": "Open", "commands": [{"set": {"var": "Done", "value": true}}]},
         {"name": "Leave", "commands": [{"set": {"var": "Other", "value": true}}]}])") +
         "]");
    Frames(2);
    EXPECT_EQ(DialogueLine(), "Open the door?");
    // A menu is answered through its options, so the Continue button is hidden.
    EXPECT_FALSE(Object("DialogueContinue").activeInHierarchy());
    EXPECT_EQ(Object("DialogueOption2Label").GetComponent<engine::Text>()->text, "No");
    // The press is accepted but must leave the menu open, although the same press moves a plain
    // line on.
    ASSERT_TRUE(Press("DialoguePanel"));
    Frames();
    EXPECT_TRUE(DialogueShown()) << "a tap on the box does not pick an option";
    ASSERT_TRUE(Press("DialogueOption2"));
    Frames();
    // Only "Leave" sets Other and only "Open" sets Done, so the two variables tell which option
    // was taken.
    EXPECT_TRUE(Var("Chart", "Other"));
    EXPECT_FALSE(Var("Chart", "Done"));
    // The menu leaves its block for good; the ping written after it must not run.
    EXPECT_EQ(Probe("Chart").pings, 0);
    EXPECT_FALSE(DialogueShown());
}

// Covers a menu that has an option marked cancel and then one that has none.
TEST_F(FlowchartTest, BackKeyPicksTheMenusCancelOptionOnly) {
    Load("[" + ChartObject("Chart", R"([{"name": "Ask", "on": {"event": "start"}, "commands": [
             {"menu": {"text": "Open the door?", "options": [{"text": "Yes", "block": "Open"},
                                                              {"text": "Not now", "block": "Leave", "cancel": true}]}}]},
         {"name": "Open", "commands": [{"set": {"var": "Done", "value": true}},
             {"menu": {"text": "Sure?", "options": [{"text": "Yes", "block": "Leave"}]}}]},
         {"name": "Leave", "commands": [{"set": {"var": "Other", "value": true}}]}])") +
         "]");
    Frames(2);
    // Cancel returns true when it has picked an option; here that is "Not now", which runs
    // "Leave".
    ASSERT_TRUE(Dialogue()->Cancel());
    Frames();
    EXPECT_TRUE(Var("Chart", "Other"));
    EXPECT_FALSE(Var("Chart", "Done"));

    // Cleared so that the last check can tell whether "Leave" ran a second time.
    Chart("Chart").SetBooleanVariable("Other", false);
    // "Open" has no event of its own, so the test starts it directly.
    ASSERT_TRUE(Chart("Chart").StartBlock("Open"));
    Frames(2);
    EXPECT_EQ(DialogueLine(), "Sure?");
    // The one option would lead to "Leave" and set Other. It is not marked cancel, so it must not
    // be picked even though there is no other choice.
    EXPECT_FALSE(Dialogue()->Cancel()) << "no option to cancel with";
    Frames();
    EXPECT_TRUE(DialogueShown());
    EXPECT_FALSE(Var("Chart", "Other"));
}

// Uses the chart's variable methods directly, with no blocks and no frames run.
TEST_F(FlowchartTest, VariablesByName) {
    Load("[" + ChartObject("Chart", "[]") + "]");
    engine::Flowchart& chart = Chart("Chart");
    EXPECT_TRUE(chart.HasVariable("Done"));
    EXPECT_FALSE(chart.HasVariable("ClockInteracted"));
    chart.SetBooleanVariable("Done", true);
    EXPECT_TRUE(chart.GetBooleanVariable("Done"));
    EXPECT_FALSE(chart.GetBooleanVariable("Other"));
    // Written out by hand to compare the message as well; FAIL ends the test if nothing is thrown.
    try {
        chart.SetBooleanVariable("ClockInteracted", true);
        FAIL() << "an unknown variable is a configuration fault";
    } catch (const engine::ConfigFault& e) {
        EXPECT_STREQ(e.what(), "flowchart has no variable \"ClockInteracted\"");
    }
    // Reading an unknown variable throws too, where returning false would hide a misspelt name.
    EXPECT_THROW(chart.GetBooleanVariable("ClockInteracted"), engine::ConfigFault);
}

// Bare exists, so "@Bare" passes when the scene loads, but it has no FlowProbe. The call can
// therefore fail only once the block runs.
TEST_F(FlowchartTest, TroubleAtRunTimeIsLoggedWithBlockAndCommand) {
    // Begins before the scene loads, so no line logged from then on is missed.
    CaptureLog();
    Load("[" + ChartObject("Chart", R"([{"name": "Run", "on": {"event": "start"}, "commands": [
             {"call": {"target": "@Bare", "operation": "FlowProbe.Ping"}},
             {"set": {"var": "Done", "value": true}}]}])") +
         R"(, {"name": "Bare"}])");
    Frames();
    EXPECT_TRUE(Var("Chart", "Done")) << "a failed call does not end the block";
    bool named = false;
    // Looks through all captured lines, so other messages may come before or after the wanted one.
    for (auto& line : logged) {
        // The comparison binds tighter than ||, so named turns true on an exact match of the whole
        // line and then stays true.
        named = named || line ==
                             "object \"Chart\", component Flowchart, block \"Run\", command 1: call of "
                             "\"FlowProbe.Ping\" on \"Bare\" failed";
    }
    EXPECT_TRUE(named);
}

}  // namespace
}  // namespace flowtest
