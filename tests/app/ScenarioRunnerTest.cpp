// The scenario runner against a small fixture scene with a probe component.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/Options.h"
#include "app/Scenario.h"

namespace {

const std::string kScene = std::string(TIPTOE_FIXTURE_DIR) + "/app/probe_scene.json";

struct Case {
    const char* name;
    std::string steps;  // the "steps" list, or a whole scenario when it starts with '{'
    int exitCode;
    std::string message;  // expected in stderr ("" for none)
};

std::string Scenario(const std::string& steps) {
    if (!steps.empty() && steps[0] == '{') return steps;
    return R"({"sceneFile": ")" + kScene + R"(", "buildIndex": 7, "steps": )" + steps + "}";
}

int RunText(const std::string& text, std::string& file, std::string& err) {
    static int counter = 0;
    file = (std::filesystem::temp_directory_path() / ("tiptoe-runner-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(counter++) + ".json")).string();
    std::ofstream(file) << text;
    testing::internal::CaptureStderr();
    app::Options options;
    int code = app::RunScenario(file, options);
    err = testing::internal::GetCapturedStderr();
    std::filesystem::remove(file);
    return code;
}

TEST(ScenarioRunner, PlaysStepsAndChecksExpectations) {
    const Case cases[] = {
        {"calls, fields, flags and log lines",
         R"([{"frames": 2}, {"call": "Probe/ScenarioProbe.Increment"},
             {"expect": {"fields": {"Probe/ScenarioProbe.count": 1}, "flags": {"ScenarioProbe.touched": true},
                         "logged": {"Probe Hit": 1}, "active": {"Child": false, "Holder": true},
                         "scene": "ProbeScene", "buildIndex": 7}}])", 0, ""},
        {"call with an argument and setField with a tolerance",
         R"([{"call": "Probe/ScenarioProbe.SetLabel", "arg": "hello"},
             {"setField": {"Probe/Transform.position": [3, 0, 4]}},
             {"expect": {"fields": {"Probe/ScenarioProbe.label": "hello", "Probe/Transform.position": [[3, 0, 4.01], 0.05]},
                         "near": {"Probe": [3, 0, 4, 0.001]}}}])", 0, ""},
        {"mark restarts the event window",
         R"([{"call": "Probe/ScenarioProbe.Increment"}, {"mark": true},
             {"expect": {"logged": {"Probe Hit": 0}, "notLogged": ["Probe Hit"]}},
             {"call": "Probe/ScenarioProbe.Increment"}, {"expect": {"logged": ["Probe Hit"]}}])", 0, ""},
        {"a refused load still counts as requested",
         R"([{"expect": {"requestedNone": true}}, {"call": "Probe/ScenarioProbe.LoadNext"}, {"frames": 1},
             {"expect": {"requested": {"Elsewhere": 1}, "scene": "ProbeScene",
                         "logged": ["scene \"Elsewhere\" is not in the build list; load refused"]}}])", 0, ""},
        {"time scale 0 stops nothing that Update does",
         R"([{"call": "Probe/ScenarioProbe.Freeze"}, {"setField": {"Probe/ScenarioProbe.framesSeen": 0}},
             {"frames": 3}, {"expect": {"timeScale": 0, "fields": {"Probe/ScenarioProbe.framesSeen": 3}}}])", 0, ""},
        {"until waits for a condition",
         R"([{"setField": {"Probe/ScenarioProbe.framesSeen": 0}},
             {"until": {"fields": {"Probe/ScenarioProbe.framesSeen": 30}}, "within": 1}])", 0, ""},
        {"prefs before the start, absent keys read null",
         "{\"sceneFile\": \"" + kScene + R"(", "prefs": {"Level": 3}, "flags": {"ScenarioProbe.touched": true},
            "steps": [{"expect": {"prefs": {"Level": 3, "Other": null}, "flags": {"ScenarioProbe.touched": true}}}]})", 0, ""},
        {"not inverts a condition",
         R"([{"expect": {"not": {"active": {"Child": true}}}}])", 0, ""},
        {"a failing expectation names the step, the note, what was wanted and got",
         R"([{"call": "Probe/ScenarioProbe.Increment"},
             {"expect": {"fields": {"Probe/ScenarioProbe.count": 5}}, "note": "count check"}])", 1,
         ": step 2 (count check): wanted Probe/ScenarioProbe.count 5, got 1"},
        {"until that never holds fails",
         R"([{"until": {"fields": {"Probe/ScenarioProbe.count": 9}}, "within": 0.1}])", 1,
         ": step 1: wanted Probe/ScenarioProbe.count 9, got 0 after"},
        {"a missing object fails the step",
         R"([{"setActive": {"Nobody": true}}])", 1, "wanted an object named \"Nobody\", got none"},
        {"an unknown step is an invalid scenario",
         R"([{"frames": 1}, {"jump": 3}])", 2, ": step 2: unknown step \"jump\""},
        {"an unknown condition is an invalid scenario",
         R"([{"expect": {"colour": "red"}}])", 2, ": step 1: unknown condition \"colour\""},
        {"an empty list checks nothing and is invalid",
         R"([{"expect": {"scene": "ProbeScene", "notLogged": []}}])", 2, ": step 1: \"notLogged\" checks nothing"},
        {"an empty condition is invalid", R"([{"until": {}, "within": 1}])", 2, ": step 1: the condition checks nothing"},
        {"two actions in one step are invalid",
         R"([{"frames": 1, "mark": true}])", 2, "more than one action"},
        {"until without within is invalid",
         R"([{"until": {"scene": "ProbeScene"}}])", 2, "\"until\" needs \"within\""},
        {"a scenario names its scene", R"({"steps": []})", 2, "wants \"scene\" or \"sceneFile\""},
        {"an unknown flag is invalid",
         "{\"sceneFile\": \"" + kScene + R"(", "flags": {"Nobody.flag": true}, "steps": []})", 2, "no flag \"Nobody.flag\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file, err;
        int code = RunText(Scenario(c.steps), file, err);
        EXPECT_EQ(code, c.exitCode) << err;
        if (!c.message.empty()) {
            EXPECT_NE(err.find("scenario " + file), std::string::npos) << err;
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
        }
    }
}

TEST(ScenarioRunner, BrokenJsonIsInvalid) {
    std::string file, err;
    EXPECT_EQ(RunText("{\"scene\": ", file, err), 2);
    EXPECT_NE(err.find("not valid JSON"), std::string::npos) << err;
}

TEST(ScenarioRunner, TraceWritesOneJsonLinePerEvent) {
    std::string trace = (std::filesystem::temp_directory_path() / "tiptoe-runner-trace.jsonl").string();
    std::string file = (std::filesystem::temp_directory_path() / "tiptoe-runner-trace.json").string();
    std::ofstream(file) << Scenario(R"([{"call": "Probe/ScenarioProbe.Increment"}, {"call": "Probe/ScenarioProbe.Freeze"}, {"frames": 1}])");
    app::Options options;
    options.trace = trace;
    ASSERT_EQ(app::RunScenario(file, options), 0);
    std::ifstream in(trace);
    std::string line, all;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        all += line + "\n";
        EXPECT_EQ(line.front(), '{');
        EXPECT_NE(line.find("\"frame\":"), std::string::npos);
    }
    EXPECT_GE(lines, 3);
    EXPECT_NE(all.find(R"({"frame":0,"t":0.0,"event":"scene","value":"ProbeScene"})"), std::string::npos) << all;
    EXPECT_NE(all.find(R"("event":"log")"), std::string::npos) << all;
    EXPECT_NE(all.find(R"("event":"timeScale")"), std::string::npos) << all;
    std::filesystem::remove(file);
    std::filesystem::remove(trace);
}

} // namespace
