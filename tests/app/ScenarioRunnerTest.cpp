// The scenario runner against a small fixture scene with a probe component.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/Jitter.h"
#include "app/Options.h"
#include "app/Scenario.h"
#include "engine/core/Json.h"

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace {

// Scenarios are written to temporary files, played in this process through app::RunScenario, and
// judged by exit code, stderr text or trace file. The table test covers the step language; the
// tests after it cover stored progress, broken JSON, the trace format and tap jitter. The jitter
// tests check the raw draws first, then compare the taps of runs with and without a seed.
// Temporary script files are closed before a run starts and removed after it.
const std::string kScene = std::string(TIPTOE_FIXTURE_DIR) + "/app/probe_scene.json";

// One scenario and its outcome. The rows use exit code 0 for a scenario that holds, 1 for a step
// that fails while playing, and 2 for a scenario that is refused as invalid.
struct Case {
    const char* name;
    std::string steps;  // the "steps" list, or a whole scenario when it starts with '{'
    int exitCode;
    std::string message;  // expected in stderr ("" for none)
};

// Wraps a bare step list in a scenario on the probe scene. The build index 7 set here is the one
// the first row of the table expects back, so the two change together. Rows that need prefs or
// flags, or leave the scene out on purpose, pass a whole object and skip the wrapping.
std::string Scenario(const std::string& steps) {
    if (!steps.empty() && steps[0] == '{') return steps;
    return R"({"sceneFile": ")" + kScene + R"(", "buildIndex": 7, "steps": )" + steps + "}";
}

// Plays one scenario text and returns the runner's exit code. The path comes back through file
// because the runner's messages quote it, and what the run wrote to stderr comes back through err.
int RunText(const std::string& text, std::string& file, std::string& err, const app::Options& options = {}) {
    // The process id keeps parallel test processes apart and the counter keeps runs within one
    // process apart, as in tiptoe-runner-123-0.json and tiptoe-runner-123-1.json.
    static int counter = 0;
    file = (std::filesystem::temp_directory_path() /
            ("tiptoe-runner-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".json"))
               .string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // runner opens the file.
    std::ofstream(file) << text;
    // Googletest allows one stderr capture at a time, so the capture is ended right after the run,
    // before any other can begin.
    testing::internal::CaptureStderr();
    int code = app::RunScenario(file, options);
    err = testing::internal::GetCapturedStderr();
    // From here on file is just text to compare with messages; the file itself is gone.
    std::filesystem::remove(file);
    return code;
}

TEST(ScenarioRunner, PlaysStepsAndChecksExpectations) {
    // Some rows depend on their numbers. The position tolerance is the second element of the pair,
    // so a z of 4 passes against 4.01 within 0.05, while "near" carries its tolerance as a fourth
    // number. The "until" row needs 30 updates, half a second at 60 frames per second, and so fits
    // in its limit of 1 second. Step numbers in messages count from 1.
    const Case cases[] = {
        {"calls, fields, flags and log lines",
         R"([{"frames": 2}, {"call": "Probe/ScenarioProbe.Increment"},
             {"expect": {"fields": {"Probe/ScenarioProbe.count": 1}, "flags": {"ScenarioProbe.touched": true},
                         "logged": {"Probe Hit": 1}, "active": {"Child": false, "Holder": true},
                         "scene": "ProbeScene", "buildIndex": 7}}])",
         0, ""},
        {"call with an argument and setField with a tolerance",
         R"([{"call": "Probe/ScenarioProbe.SetLabel", "arg": "hello"},
             {"setField": {"Probe/Transform.position": [3, 0, 4]}},
             {"expect": {"fields": {"Probe/ScenarioProbe.label": "hello", "Probe/Transform.position": [[3, 0, 4.01], 0.05]},
                         "near": {"Probe": [3, 0, 4, 0.001]}}}])",
         0, ""},
        {"mark restarts the event window",
         R"([{"call": "Probe/ScenarioProbe.Increment"}, {"mark": true},
             {"expect": {"logged": {"Probe Hit": 0}, "notLogged": ["Probe Hit"]}},
             {"call": "Probe/ScenarioProbe.Increment"}, {"expect": {"logged": ["Probe Hit"]}}])",
         0, ""},
        {"a refused load still counts as requested",
         R"([{"expect": {"requestedNone": true}}, {"call": "Probe/ScenarioProbe.LoadNext"}, {"frames": 1},
             {"expect": {"requested": {"Elsewhere": 1}, "scene": "ProbeScene",
                         "logged": ["scene \"Elsewhere\" is not in the build list; load refused"]}}])",
         0, ""},
        {"time scale 0 stops nothing that Update does",
         R"([{"call": "Probe/ScenarioProbe.Freeze"}, {"setField": {"Probe/ScenarioProbe.framesSeen": 0}},
             {"frames": 3}, {"expect": {"timeScale": 0, "fields": {"Probe/ScenarioProbe.framesSeen": 3}}}])",
         0, ""},
        {"until waits for a condition",
         R"([{"setField": {"Probe/ScenarioProbe.framesSeen": 0}},
             {"until": {"fields": {"Probe/ScenarioProbe.framesSeen": 30}}, "within": 1}])",
         0, ""},
        {"prefs before the start, absent keys read null",
         "{\"sceneFile\": \"" + kScene + R"(", "prefs": {"Level": 3}, "flags": {"ScenarioProbe.touched": true},
            "steps": [{"expect": {"prefs": {"Level": 3, "Other": null}, "flags": {"ScenarioProbe.touched": true}}}]})",
         0, ""},
        {"not inverts a condition", R"([{"expect": {"not": {"active": {"Child": true}}}}])", 0, ""},
        {"a failing expectation names the step, the note, what was wanted and got",
         R"([{"call": "Probe/ScenarioProbe.Increment"},
             {"expect": {"fields": {"Probe/ScenarioProbe.count": 5}}, "note": "count check"}])",
         1, ": step 2 (count check): wanted Probe/ScenarioProbe.count 5, got 1"},
        {"until that never holds fails", R"([{"until": {"fields": {"Probe/ScenarioProbe.count": 9}}, "within": 0.1}])",
         1, ": step 1: wanted Probe/ScenarioProbe.count 9, got 0 after"},
        {"a missing object fails the step", R"([{"setActive": {"Nobody": true}}])", 1,
         "wanted an object named \"Nobody\", got none"},
        {"an unknown step is an invalid scenario", R"([{"frames": 1}, {"jump": 3}])", 2,
         ": step 2: unknown step \"jump\""},
        {"an unknown condition is an invalid scenario", R"([{"expect": {"colour": "red"}}])", 2,
         ": step 1: unknown condition \"colour\""},
        {"an empty list checks nothing and is invalid", R"([{"expect": {"scene": "ProbeScene", "notLogged": []}}])", 2,
         ": step 1: \"notLogged\" checks nothing"},
        {"an empty condition is invalid", R"([{"until": {}, "within": 1}])", 2,
         ": step 1: the condition checks nothing"},
        {"two actions in one step are invalid", R"([{"frames": 1, "mark": true}])", 2, "more than one action"},
        {"until without within is invalid", R"([{"until": {"scene": "ProbeScene"}}])", 2, "\"until\" needs \"within\""},
        {"a scenario names its scene", R"({"steps": []})", 2, "wants \"scene\" or \"sceneFile\""},
        {"an unknown flag is invalid",
         "{\"sceneFile\": \"" + kScene + R"(", "flags": {"Nobody.flag": true}, "steps": []})", 2,
         "no flag \"Nobody.flag\""},
    };
    for (const Case& c : cases) {
        // Names the row in a failure, since all rows share the same assertions.
        SCOPED_TRACE(c.name);
        std::string file, err;
        int code = RunText(Scenario(c.steps), file, err);
        EXPECT_EQ(code, c.exitCode) << err;
        // Rows without a message are decided by the exit code, and stderr is then printed just to
        // explain a mismatch.
        if (!c.message.empty()) {
            // The path and the complaint are searched for separately, so a row can give the part
            // of the message that matters to it.
            EXPECT_NE(err.find("scenario " + file), std::string::npos) << err;
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
        }
    }
}

// A second start of the game over the same data folder finds what the first one stored; without
// a folder each scenario is a fresh install.
TEST(ScenarioRunner, AGivenDataFolderKeepsProgressForTheNextRun) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tiptoe-runner-data-" + std::to_string(::getpid()));
    // Clears whatever an earlier process with the same id may have left, so that the first run
    // starts from an empty folder.
    std::filesystem::remove_all(folder);
    app::Options kept;
    kept.dataDir = folder.string();
    std::string file, err;
    const std::string scene = "{\"sceneFile\": \"" + kScene + "\", ";
    // The three runs depend on their order. This one has no steps: it just puts Level 4 into the
    // folder.
    EXPECT_EQ(RunText(scene + R"("prefs": {"Level": 4}, "steps": []})", file, err, kept), 0) << err;
    // No prefs are given here, so a 4 can come from nowhere but the folder the run before it
    // filled.
    EXPECT_EQ(RunText(scene + R"("steps": [{"expect": {"prefs": {"Level": 4}}}]})", file, err, kept), 0) << err;
    // The default options replace kept, so the stored 4 must not show up and Level reads null.
    EXPECT_EQ(RunText(scene + R"("steps": [{"expect": {"prefs": {"Level": null}}}]})", file, err), 0) << err;
    EXPECT_TRUE(std::filesystem::exists(folder / "prefs.json")) << "the given folder is left in place";
    std::filesystem::remove_all(folder);
}

TEST(ScenarioRunner, BrokenJsonIsInvalid) {
    std::string file, err;
    // The text stops where a value should follow. The code is the same 2 as for an invalid
    // scenario, so the message has to tell the two apart.
    EXPECT_EQ(RunText("{\"scene\": ", file, err), 2);
    EXPECT_NE(err.find("not valid JSON"), std::string::npos) << err;
}

TEST(ScenarioRunner, TraceWritesOneJsonLinePerEvent) {
    std::string trace = (std::filesystem::temp_directory_path() / "tiptoe-runner-trace.jsonl").string();
    std::string file = (std::filesystem::temp_directory_path() / "tiptoe-runner-trace.json").string();
    // The steps are picked for the events they cause: Increment logs a line and Freeze changes the
    // time scale. Together with the scene's start that makes at least the three lines asked for
    // below.
    std::ofstream(file) << Scenario(
        R"([{"call": "Probe/ScenarioProbe.Increment"}, {"call": "Probe/ScenarioProbe.Freeze"}, {"frames": 1}])");
    app::Options options;
    options.trace = trace;
    // The trace is read after the run has returned; if the run failed there would be nothing
    // useful to read, so the test stops here.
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
    // The whole line is compared as text, which fixes the key order and the form of the numbers as
    // well: the time must read 0.0, not 0.
    EXPECT_NE(all.find(R"({"frame":0,"t":0.0,"event":"scene","value":"ProbeScene"})"), std::string::npos) << all;
    EXPECT_NE(all.find(R"("event":"log")"), std::string::npos) << all;
    EXPECT_NE(all.find(R"("event":"timeScale")"), std::string::npos) << all;
    std::filesystem::remove(file);
    std::filesystem::remove(trace);
}

// Checks the draws by themselves, both that they stay within bounds and that they come close to
// them. A generator stuck near zero would pass the bounds but fail the last two lines.
TEST(Jitter, DrawsSpanTheWholeSlackAndNoMore) {
    // A fixed seed makes the 10000 draws the same in each run, so the result does not depend on
    // luck.
    app::Jitter jitter(3);
    double latest = 0;
    float widest = 0;
    for (int i = 0; i < 10000; ++i) {
        app::TapSlack slack = jitter.Next();
        // ASSERT ends the test at the first bad draw instead of reporting thousands of them.
        ASSERT_GE(slack.late, 0);
        ASSERT_LE(slack.late, app::Jitter::kMaxLate);
        // The offset is a fraction of the permitted distance, at most 1 long. With the 12 pixels a
        // screen tap is allowed further down, a length of 0.5 means 6 pixels. The small extra
        // absorbs float rounding.
        ASSERT_LE(glm::length(slack.offset), 1.0f + 1e-6f);
        latest = std::max(latest, slack.late);
        widest = std::max(widest, glm::length(slack.offset));
    }
    EXPECT_GT(latest, 0.55);
    EXPECT_GT(widest, 0.95f);
}

// The taps of one scenario as the trace shows them: frame landed, lateness, screen point and,
// for world and object taps, the world point aimed at.
std::vector<engine::Json> TapsUnder(std::optional<unsigned long> seed) {
    const std::string kCameraScene = std::string(TIPTOE_FIXTURE_DIR) + "/app/camera_scene.json";
    // The script and the trace share this base name. Both are removed before returning, so the
    // next call starts without them.
    std::string base =
        (std::filesystem::temp_directory_path() / ("tiptoe-jitter-" + std::to_string(::getpid()))).string();
    std::ofstream(base + ".json") << R"({"sceneFile": ")" + kCameraScene + R"(", "steps": [
        {"tap": {"screen": [640, 360]}}, {"tap": {"world": [0, 0, 0]}}, {"tap": {"object": "Probe"}},
        {"tap": {"screen": [100, 600]}, "hold": 0.1}, {"tap": {"world": [-2, 0, 1]}}, {"tap": {"object": "Probe"}},
        {"tap": {"screen": [1200, 50]}}, {"tap": {"world": [3, 0, -1]}}]})";
    app::Options options;
    options.trace = base + ".jsonl";
    // No seed means no slack, which gives the exact taps the jittered ones are measured against.
    options.jitterSeed = seed;
    // This is EXPECT because googletest's ASSERT needs a function that returns void. After a
    // failed run the caller's checks on the number of taps can still stop the test.
    EXPECT_EQ(app::RunScenario(base + ".json", options), 0);
    std::vector<engine::Json> taps;
    std::ifstream in(options.trace);
    for (std::string line; std::getline(in, line);) {
        engine::Json event = engine::Json::parse(line);
        // Scene, log and other events share the trace and are passed over.
        if (event["event"] != "tap") continue;
        taps.push_back(event["value"]);
        // The frame sits beside the value in the event, so it is copied in. Comparing two tap
        // lists then compares landing frames too.
        taps.back()["frame"] = event["frame"];
    }
    std::filesystem::remove(base + ".json");
    std::filesystem::remove(options.trace);
    return taps;
}

TEST(ScenarioRunner, JitterLandsTapsLateAndOffTargetReproduciblyBySeed) {
    // Both target lists are indexed by tap, in the order of the script in TapsUnder. An empty
    // entry marks a tap of the other kind and is not read.
    const glm::vec2 screenTargets[] = {{640, 360}, {}, {}, {100, 600}, {}, {}, {1200, 50}, {}};
    // Taps 3 and 6 aim at the object "Probe", so (1, 0, 2) is where that object is expected to
    // stand in the camera scene.
    const glm::vec3 worldTargets[] = {{}, {0, 0, 0}, {1, 0, 2}, {}, {-2, 0, 1}, {1, 0, 2}, {}, {3, 0, -1}};
    std::vector<engine::Json> plain = TapsUnder(std::nullopt), first = TapsUnder(7), again = TapsUnder(7),
                              other = TapsUnder(8);
    // The loop below indexes both lists up to 8, so a short list has to end the test here.
    ASSERT_EQ(plain.size(), 8u);
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(first, again) << "the same seed lands the same taps";
    EXPECT_NE(first, other) << "another seed lands them elsewhere";
    double latest = 0;
    float widest = 0;
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE("tap " + std::to_string(i + 1));
        EXPECT_EQ(plain[i]["late"], 0.0);
        // The fourth tap is held for 6 frames; without slack every tap lands on schedule.
        EXPECT_EQ(plain[i]["frame"], i < 4 ? 0 : 6);
        double late = first[i]["late"].get<double>();
        EXPECT_GE(late, 0);
        EXPECT_LE(late, 0.6);
        latest = std::max(latest, late);
        // A late tap pushes back the ones after it, so lateness is measured from the previous
        // landing. Tap 5 also waits out the 0.1 second hold of tap 4, which is 6 frames. If tap 4
        // lands on frame 40 and tap 5 is 0.25 late, tap 5 lands on 40 + 6 + 15 = 61.
        long previousFrame = i ? first[i - 1]["frame"].get<long>() + (i == 4 ? 6 : 0) : 0;
        EXPECT_EQ(first[i]["frame"].get<long>() - previousFrame, std::lround(late * 60)) << "lands as late as drawn";
        glm::vec2 at(first[i]["at"][0].get<float>(), first[i]["at"][1].get<float>());
        if (first[i].contains("world")) {
            glm::vec3 aimed(first[i]["world"][0].get<float>(), first[i]["world"][1].get<float>(),
                            first[i]["world"][2].get<float>());
            // The offset moves the aim across the ground plane and never up or down, so y must
            // match exactly.
            EXPECT_FLOAT_EQ(aimed.y, worldTargets[i].y);
            EXPECT_LE(glm::distance(aimed, worldTargets[i]), 0.4f + 1e-4f);
            // Dividing by the permitted distance puts world units and pixels on one scale: 0.2
            // units off and 6 pixels off both count as 0.5.
            widest = std::max(widest, glm::distance(aimed, worldTargets[i]) / 0.4f);
            glm::vec2 plainAt(plain[i]["at"][0].get<float>(), plain[i]["at"][1].get<float>());
            EXPECT_NE(at, plainAt) << "the screen point follows the aimed world point";
        } else {
            // Without a seed the point must be the scripted one exactly, with no tolerance.
            EXPECT_EQ(plain[i]["at"], engine::Json({screenTargets[i].x, screenTargets[i].y}));
            EXPECT_LE(glm::distance(at, screenTargets[i]), 12.0f + 1e-3f);
            widest = std::max(widest, glm::distance(at, screenTargets[i]) / 12.0f);
        }
    }
    // These two lower bounds catch a runner that draws slack and then ignores it, since zero slack
    // would satisfy all the upper bounds above.
    EXPECT_GT(latest, 0.1) << "the slack is applied, not only drawn";
    EXPECT_GT(widest, 0.3f);
}

TEST(ScenarioRunner, JitterGoesWithAScenarioOnly) {
    app::Options options;
    std::string error;
    // The seed itself is fine here; it is refused because no scenario comes with it.
    EXPECT_FALSE(app::ParseOptions({"--jitter", "4"}, options, error));
    EXPECT_NE(error.find("--jitter goes with --scenario"), std::string::npos) << error;
    // Now the scenario is there and the seed is not a number, so the message must be a different
    // one.
    EXPECT_FALSE(app::ParseOptions({"--scenario", "x.json", "--jitter", "four"}, options, error));
    EXPECT_NE(error.find("--jitter wants a whole-number seed"), std::string::npos) << error;
    ASSERT_TRUE(app::ParseOptions({"--scenario", "x.json", "--jitter", "4"}, options, error)) << error;
    EXPECT_EQ(options.jitterSeed, 4ul);
}

}  // namespace
