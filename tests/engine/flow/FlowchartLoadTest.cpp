// Flowcharts from scene files: what a broken one says, what a loaded one holds, and a device
// scene played headless.
#include <set>

#include <gtest/gtest.h>

#include "engine/core/SceneLoader.h"
#include "tests/engine/flow/FlowFixture.h"

namespace flowtest {
namespace {

using FlowchartLoadTest = FlowFixture;

// Wraps a "blocks" value in a small scene and pastes it in as raw text, so the argument has to be
// a complete JSON value. Player carries the tag and a FlowProbe so that "@Player" resolves and a
// bad operation name is what fails. ClockInteracted is the one variable declared, so
// "SoundInteracted" and "Nope" count as missing.
std::string ClockScene(const std::string& blocks) {
    return R"({"name": "Broken", "objects": [
        {"name": "Player", "tag": "Player", "components": [{"type": "FlowProbe"}]},
        {"name": "Clock", "components": [{"type": "Flowchart", "variables": {"ClockInteracted": false},
          "blocks": )" +
           blocks + "}]}]}";
}

// One faulty chart and the message it has to give. The fixed front part of the message is left out
// of says and added again in the comparison.
struct BadCase {
    const char* name;
    const char* blocks;
    const char* says;  // after "flow.json: object "Clock", component Flowchart, field "blocks": "
};

// Each chart has a single fault, so the message can be compared whole, position included.
TEST_F(FlowchartLoadTest, BadFlowchartDataNamesFileObjectBlockAndCommand) {
    // Commands, options and branch steps count from 1. With "wait" first and "say" second, a bad
    // "until" is reported at command 2. A fault inside a branch adds its own step: an "if" that is
    // command 1 with a bad first command under "else" gives "command 1, else 1".
    const BadCase cases[] = {
        {"unknown command",
         R"([{"name": "Operate", "commands": [{"set": {"var": "ClockInteracted", "value": true}}, {"dance": {}}]}])",
         R"(block "Operate", command 2: unknown command "dance")"},
        {"unknown event", R"([{"name": "Operate", "on": {"event": "shaken"}, "commands": []}])",
         R"(block "Operate", "on": unknown event "shaken")"},
        {"unknown event answering a line",
         R"([{"name": "Operate", "commands": [{"wait": {"seconds": 1}}, {"say": {"text": "Hi", "until": {"event": "waved"}}}]}])",
         R"(block "Operate", command 2, say, "until": unknown event "waved")"},
        {"bad reference answering a line",
         R"([{"name": "Operate", "commands": [{"say": {"text": "Hi", "until": {"event": "tapped", "object": "@Nobody"}}}]}])",
         R"(block "Operate", command 1, say, "until", "object": no object named "Nobody")"},
        {"a line waiting for its own start",
         R"([{"name": "Operate", "commands": [{"say": {"text": "Hi", "until": {"event": "start"}}}]}])",
         R"(block "Operate", command 1, say, "until": a line cannot wait for "start")"},
        {"a line answered by no event",
         R"([{"name": "Operate", "commands": [{"say": {"text": "Hi", "until": "tapped"}}]}])",
         R"(block "Operate", command 1, say, "until": wanted {event, ...}, found "tapped")"},
        {"missing variable",
         R"([{"name": "Operate", "commands": [{"wait": {"seconds": 1}}, {"set": {"var": "SoundInteracted", "value": true}}]}])",
         R"(block "Operate", command 2: flowchart has no variable "SoundInteracted")"},
        {"missing variable in a branch",
         R"([{"name": "Operate", "commands": [{"if": {"var": "ClockInteracted", "else": [{"if": {"var": "Nope"}}]}}]}])",
         R"(block "Operate", command 1, else 1: flowchart has no variable "Nope")"},
        {"bad reference in a command",
         R"([{"name": "Operate", "commands": [{"call": {"target": "@Nobody", "operation": "FlowProbe.Ping"}}]}])",
         R"(block "Operate", command 1, call, "target": no object named "Nobody")"},
        {"bad reference in an event",
         R"([{"name": "Operate", "on": {"event": "tapped", "object": "@Nobody"}, "commands": []}])",
         R"(block "Operate", "on", "object": no object named "Nobody")"},
        {"unknown operation",
         R"([{"name": "Operate", "commands": [{"call": {"target": "@Player", "operation": "FlowProbe.Dance"}}]}])",
         R"(block "Operate", command 1, call: operation "FlowProbe.Dance": FlowProbe has no such operation)"},
        {"jump to no block", R"([{"name": "Operate", "commands": [{"jump": {"block": "Later"}}]}])",
         R"(block "Operate", command 1, jump: no block named "Later")"},
        {"menu option to no block",
         R"([{"name": "Operate", "commands": [{"menu": {"options": [{"text": "Yes", "block": "Operate"},
                                                                       {"text": "No", "block": "Gone"}]}}]}])",
         R"(block "Operate", command 1, menu, option 2: no block named "Gone")"},
        {"two options to cancel with",
         R"([{"name": "Operate", "commands": [{"menu": {"options": [
               {"text": "Yes", "block": "Operate", "cancel": true}, {"text": "No", "block": "Operate", "cancel": true}]}}]}])",
         R"(block "Operate", command 1, menu, option 2: "cancel": a second option marked cancel)"},
        {"wait without a number", R"([{"name": "Operate", "commands": [{"wait": {"seconds": "long"}}]}])",
         R"(block "Operate", command 1, wait, "seconds": wanted a number, found "long")"},
        {"say without text", R"([{"name": "Operate", "commands": [{"say": {"who": "Player"}}]}])",
         R"(block "Operate", command 1, say: "text" is missing)"},
        {"two blocks of one name", R"([{"name": "Operate"}, {"name": "Operate"}])",
         R"(block "Operate": a second block of that name)"},
    };
    // One loader serves every case, so a failed load must leave it fit for the next. The path is
    // joined from adjacent literals, which requires TIPTOE_ASSET_DIR to be a string literal.
    engine::SceneLoader loader(TIPTOE_ASSET_DIR "/prefabs");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain try block gives access to the message, which EXPECT_THROW alone would not.
        try {
            // The scene comes from memory; "flow.json" is just the name that the message has to
            // repeat.
            loader.LoadText(ClockScene(c.blocks), "flow.json", 0);
            // Reached only when the bad chart loads without an error. ADD_FAILURE is not fatal, so
            // the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const engine::SceneError& e) {
            // Compares the full text, so a change in wording, quoting or numbering in the loader
            // has to be matched in the table.
            EXPECT_EQ(std::string(e.what()),
                      std::string(R"(flow.json: object "Clock", component Flowchart, field "blocks": )") + c.says);
        }
    }
}

// A number is refused even where it could pass for a truth value: 1 is not read as true.
TEST_F(FlowchartLoadTest, VariablesMustBeTrueOrFalse) {
    engine::SceneLoader loader(TIPTOE_ASSET_DIR "/prefabs");
    std::string text = R"({"name": "Broken", "objects": [{"name": "Clock", "components": [
        {"type": "Flowchart", "variables": {"ClockInteracted": 1}}]}]})";
    // Two checks in one: the inner catch compares the message, the outer macro checks the
    // exception type.
    EXPECT_THROW(
        {
            try {
                loader.LoadText(text, "flow.json", 0);
            } catch (const engine::SceneError& e) {
                EXPECT_STREQ(e.what(), R"(flow.json: object "Clock", component Flowchart, field "variables": )"
                                       R"(variable "ClockInteracted": wanted true or false, found 1)");
                // Passes the error on to EXPECT_THROW, which would otherwise report that nothing
                // was thrown.
                throw;
            }
        },
        engine::SceneError);
}

// Plays the fixture scene from loading to the finished tap block, driving it through frames and
// simulated input.
TEST_F(FlowchartLoadTest, DeviceSceneRunsHeadless) {
    engine::SceneLoader loader(TIPTOE_ASSET_DIR "/prefabs");
    // Before a dot, engine is the fixture's member; before ::, name lookup considers only
    // namespaces and types, so engine:: still reaches the namespace.
    engine.StartScene(loader.LoadFile(TIPTOE_FIXTURE_DIR "/flow/device.json", 0));
    Frames(2);
    // The player starts inside the clock's area: the hint shows first.
    EXPECT_EQ(DialogueLine(), "A clock. Tap it to wind it up.");
    // Fatal on failure, because the tap below is meant to happen with the hint out of the way.
    ASSERT_TRUE(Press("DialogueContinue"));
    Frames();
    EXPECT_FALSE(DialogueShown());

    // The position is read from the loaded object, so the test still hits the clock if the fixture
    // moves it.
    TapWorld(Object("Clock").transform().position());
    // The echo is there as soon as the tap returns, while the variable follows later. That shows
    // the block has begun but not finished.
    EXPECT_EQ(Probe("Player").echoes, std::vector<std::string>{"clock"});
    EXPECT_FALSE(Var("ClockFlowchart", "ClockInteracted"));
    // The variable has to change between 45 and 75 frames after the tap; a different delay in the
    // scene file needs new counts here.
    Frames(45);
    EXPECT_FALSE(Var("ClockFlowchart", "ClockInteracted"));
    Frames(30);
    EXPECT_TRUE(Var("ClockFlowchart", "ClockInteracted"));
}

// Reads a loaded chart in two ways: through the typed blocks and through the registry's fields.
TEST_F(FlowchartLoadTest, BlocksReadBackForContentTools) {
    engine::SceneLoader loader(TIPTOE_ASSET_DIR "/prefabs");
    engine.StartScene(loader.LoadFile(TIPTOE_FIXTURE_DIR "/flow/device.json", 0));
    engine::Flowchart& chart = Chart("ClockFlowchart");

    // Sets drop repeats, so several commands naming the same variable give one entry.
    std::set<std::string> operations, variables;
    for (auto& block : chart.blocks()) {
        engine::ForEachCommand(block.commands, [&](const engine::FlowCommand& c) {
            // The operation name is collected from Call commands alone; other kinds are skipped.
            if (c.kind == engine::FlowCommandKind::Call) operations.insert(c.operation);
            // Set writes a variable and If tests one, and both keep its name in var.
            if (c.kind == engine::FlowCommandKind::Set || c.kind == engine::FlowCommandKind::If)
                variables.insert(c.var);
        });
    }
    EXPECT_EQ(operations, std::set<std::string>{"FlowProbe.Echo"});
    EXPECT_EQ(variables, std::set<std::string>{"ClockInteracted"});
    // Fatal on failure, since the lines below index the second block.
    ASSERT_EQ(chart.blocks().size(), 2u);
    EXPECT_EQ(chart.blocks()[1].on.event, engine::FlowEvent::Tapped);
    // The event holds the object's id rather than the "@Clock" text from the scene file.
    EXPECT_EQ(chart.blocks()[1].on.objectId, Object("Clock").id());
    EXPECT_FLOAT_EQ(chart.blocks()[1].on.range, 2.5f);

    // The fields read back as scene data, so a scenario can copy them onto another flowchart.
    const engine::TypeInfo* type = engine::Registry::Get().Find("Flowchart");
    // The getter is found by field name and handed the component, so no Flowchart member is named
    // here.
    engine::Json blocks = type->FindField("blocks")->get(chart);
    EXPECT_EQ(blocks[1]["name"], "Operate");
    // Variables read back as an object from name to value. No frame has run since the scene
    // started, so the flag is still false.
    EXPECT_EQ(type->FindField("variables")->get(chart), engine::Json({{"ClockInteracted", false}}));
}

}  // namespace
}  // namespace flowtest
