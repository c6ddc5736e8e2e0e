// Broken data and a missing machine part each end in one clear line, never a crash: scene
// files, scene names, the build list, scenario files, no audio device and no display.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include <sys/stat.h>

#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/nav/NavMesh.h"
#include "tests/reliability/RunTiptoe.h"

namespace {

namespace fs = std::filesystem;

// Gives broken or extreme input to the scene loader, navmesh builder, scene manager and the game's
// own executable, and checks that each answers with a clear message. Loader tests catch a
// SceneError, navmesh and scene manager tests collect log lines through ErrorLines, and the rest
// start the program through RunTiptoe and compare its exit code and error output. Input files go
// into a folder made here, whose name holds a label and the process id so that parallel runs do
// not collide. Anything left under the same name is deleted first, so a label must not be reused
// while its folder is still needed.
fs::path FreshFolder(const std::string& label) {
    fs::path folder = fs::temp_directory_path() / ("tiptoe-badinput-" + label + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The error lines logged while it lives.
class ErrorLines {
public:
    // Warnings are collected as well as errors. The listener captures this object's address, so
    // the object has to stay in place until its destructor unregisters the listener.
    ErrorLines() {
        m_id = engine::Log::AddListener([this](engine::LogLevel level, const std::string& line) {
            if (level >= engine::LogLevel::Warning) lines.push_back(line);
        });
    }
    ~ErrorLines() { engine::Log::RemoveListener(m_id); }
    std::vector<std::string> lines;

private:
    int m_id = 0;
};

// Each row is a small scene with one mistake, loaded from text under the name bad.json. The
// message must hold every listed part, so a row can pin the object, the component, the field and
// the offending value separately.
TEST(BadInput, BrokenSceneFilesStopWithOneLineNamingWhere) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> message;  // each part must appear
    };
    // In the infinite position row, 1e999 occupies columns 55 to 59 of the text, so the expected
    // column 59 is the number's last character.
    const Case cases[] = {
        {"malformed JSON", R"({"objects": [{"name": "A",)", {"not valid JSON at line 1"}},
        {"a scene that is a list", R"([1, 2])", {"wanted a scene object"}},
        {"a tag that is a number",
         R"({"objects": [{"name": "A", "tag": 3}]})",
         {"object \"A\"", "field \"tag\"", "wanted a string, found 3"}},
        {"a position that is text",
         R"({"objects": [{"name": "A", "transform": {"position": "here"}}]})",
         {"object \"A\"", "component Transform", "field \"position\"", "\"here\""}},
        {"an unknown component",
         R"({"objects": [{"name": "A", "components": [{"type": "Teleporter"}]}]})",
         {"object \"A\"", "component Teleporter", "unknown component type"}},
        {"an unknown field",
         R"({"objects": [{"name": "A", "components": [{"type": "BoxCollider", "sizee": [1, 1, 1]}]}]})",
         {"object \"A\"", "component BoxCollider", "field \"sizee\"", "unknown field"}},
        {"an unknown object key",
         R"({"objects": [{"name": "A", "colour": "red"}]})",
         {"object \"A\"", "unknown key \"colour\""}},
        {"a dangling parent",
         R"({"objects": [{"name": "A", "parent": "Nobody"}]})",
         {"object \"A\"", "field \"parent\"", "no object named \"Nobody\""}},
        {"a dangling reference",
         R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": [{"target": "@Nobody", "operation": "X.Y"}]}]}]})",
         {"object \"A\"", "component Button", "field \"onClick\"", "Nobody"}},
        {"a parent cycle",
         R"({"objects": [{"name": "A", "parent": "B"}, {"name": "B", "parent": "A"}]})",
         {"field \"parent\"", "parent cycle"}},
        {"an object its own parent", R"({"objects": [{"name": "A", "parent": "A"}]})", {"object \"A\"", "parent cycle"}},
        // JSON cannot spell NaN, and a number too large for a double is refused where it stands.
        {"an infinite position",
         R"({"objects": [{"name": "A", "transform": {"position": [1e999, 0, 0]}}]})",
         {"line 1, column 59", "number overflow parsing '1e999'"}},
        {"an infinite field",
         R"({"objects": [{"name": "A", "components": [{"type": "SphereCollider", "radius": -1e999}]}]})",
         {"number overflow parsing '-1e999'"}},
        {"a prefab name with a path",
         R"({"objects": [{"name": "A", "prefab": "../../etc/passwd"}]})",
         {"object \"A\"", "field \"prefab\"", "not a plain name"}},
        {"a missing prefab",
         R"({"objects": [{"name": "A", "prefab": "Nothing"}]})",
         {"object \"A\"", "no prefab \"Nothing\""}},
    };
    // The prefab folder is empty, so the row that names the prefab "Nothing" cannot find one.
    engine::SceneLoader loader(FreshFolder("prefabs").string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            loader.LoadText(c.text, "bad.json", 0);
            ADD_FAILURE() << "the scene loaded";
        } catch (const engine::SceneError& e) {
            std::string message = e.what();
            // A backward search that starts at position 0 can match only there, which makes this a
            // test that the message begins with the file name.
            EXPECT_EQ(message.rfind("bad.json:", 0), 0u) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            for (auto& part : c.message)
                EXPECT_NE(message.find(part), std::string::npos) << message << "\n  wanted: " << part;
        }
    }
}

// Documents built in code can hold NaN and infinities; fields refuse them by name.
TEST(BadInput, NonFiniteNumbersInADocumentAreRefusedByField) {
    using engine::Json;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        // Written as nested braces, which the JSON library turns into an object when every element
        // is a pair starting with a string, and into an array otherwise. So {nan, 0, 0} becomes a
        // list of three numbers.
        Json object;
        std::vector<std::string> message;
    };
    const Case cases[] = {
        {"NaN position",
         {{"name", "A"}, {"transform", {{"position", {nan, 0, 0}}}}},
         {"component Transform", "field \"position\""}},
        {"infinite scale",
         {{"name", "A"}, {"transform", {{"scale", {1, -inf, 1}}}}},
         {"component Transform", "field \"scale\""}},
        {"NaN rotation",
         {{"name", "A"}, {"transform", {{"rotation", {0, nan, 0}}}}},
         {"component Transform", "field \"rotation\""}},
        {"infinite radius",
         {{"name", "A"}, {"components", {{{"type", "SphereCollider"}, {"radius", inf}}}}},
         {"component SphereCollider", "field \"radius\"", "a finite number"}},
    };
    engine::SceneLoader loader(FreshFolder("prefabs").string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The array is spelled out because a single value in braces may be taken as that value
        // itself instead of a list holding it.
        Json scene = {{"objects", Json::array({c.object})}};
        try {
            loader.LoadJson(scene, "made.json", 0);
            ADD_FAILURE() << "the scene loaded";
        } catch (const engine::SceneError& e) {
            std::string message = e.what();
            // A document built in code has no line or column, so the message has to lead to the
            // mistake through the object's name.
            EXPECT_EQ(message.rfind("made.json: object \"A\"", 0), 0u) << message;
            for (auto& part : c.message)
                EXPECT_NE(message.find(part), std::string::npos) << message << "\n  wanted: " << part;
        }
    }
}

// Builds the text with loops, so the helper itself does not recurse at great depths. For example,
// "[", "1", "]" with depth 2 gives [[1]].
std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int depth) {
    std::string text;
    // This is the exact final length, so the text grows without being copied again even at 150,000
    // levels.
    text.reserve((open.size() + close.size()) * size_t(depth) + inner.size());
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

// count objects, each the parent of the next (or, reversed, each the child of the next).
std::string ParentChain(int count, bool reversed) {
    // A count of 3 gives O0 without a parent, O1 under O0 and O2 under O1. Reversed, they are
    // listed O2, O1, O0, so each parent name refers to an object that comes later in the text.
    std::string text = R"({"objects": [)";
    for (int i = 0; i < count; ++i) {
        int n = reversed ? count - 1 - i : i;
        text += (i ? ", " : "") + std::string(R"({"name": "O)") + std::to_string(n) + "\"";
        // O0 names no parent, which gives the chain a root and keeps it from being a cycle.
        if (n > 0) text += R"(, "parent": "O)" + std::to_string(n - 1) + "\"";
        text += "}";
    }
    return text + "]}";
}

// Files far past any real level fail in one line without taking the stack or memory. The
// work is linear: about 6 s for the slowest case under the sanitizers, where linking the
// 100,000-object chain in quadratic time ran for hours, past the test's timeout.
TEST(BadInput, HostileScenesStopAtTheirCaps) {
    fs::path prefabs = FreshFolder("hostile-prefabs");
    // Eight prefabs of ten children each would expand to 10^8 objects.
    for (int level = 0; level < 8; ++level) {
        // The children in Fan0 to Fan6 each name the next prefab, and those in Fan7 are plain.
        // Fully expanded, that is 1 + 10 + 100 and so on up to 10^8, or 111,111,111 objects, from
        // eight small files.
        std::string children;
        for (int c = 0; c < 10; ++c) {
            children += (c ? ", " : "") + std::string(R"({"name": "C)") + std::to_string(c) + "\"" +
                        (level < 7 ? R"(, "prefab": "Fan)" + std::to_string(level + 1) + "\"" : "") + "}";
        }
        std::ofstream(prefabs / ("Fan" + std::to_string(level) + ".json"))
            << R"({"name": "F", "children": [)" + children + "]}";
    }
    std::ofstream(prefabs / "DeepChildren.json")
        << R"({"name": "D", "children": [)" +
               Nested(R"({"name": "x", "children": [)", R"({"name": "y"})", "]}", 100000) + "]}";
    ::mkfifo((prefabs / "Pipe.json").c_str(), 0644);
    // The link leads to a device that never reaches an end, so the check must look at the link's
    // target and come before any attempt to read the whole file. A pipe without a writer would
    // likewise block an ordinary open for reading.
    fs::create_symlink("/dev/zero", prefabs / "Zero.json");
    std::string colliders;
    // 65 is one more than the limit of 64, so this row tests the boundary itself.
    for (int i = 0; i < 65; ++i) colliders += (i ? ", " : "") + std::string(R"({"type": "BoxCollider"})");
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> message;
    };
    // Each level of flowchart blocks or prefab children adds both a list and an object, so 12,000
    // block levels are 24,000 JSON levels. The parent chains hold exactly 100,000 objects, which
    // does not exceed the object cap, so the depth limit has to answer. The values 1e39 and
    // -3.5e38 are finite as doubles but lie beyond a float's largest magnitude, about 3.4e38.
    const Case cases[] = {
        {"a value nested 150,000 deep",
         R"({"objects": [{"name": "A", "note": )" + Nested("[", "1", "]", 150000) + "}]}",
         {"bad.json: values nest deeper than 256 levels"}},
        {"flowchart blocks nested 12,000 deep",
         R"({"objects": [{"name": "A", "components": [{"type": "Flowchart", "blocks": )" +
             Nested(R"([{"if": "x", "then": )", "[]", "}]", 12000) + "}]}]}",
         {"bad.json: values nest deeper than 256 levels"}},
        {"inline prefab children 100,000 deep",
         R"({"objects": [{"name": "A", "prefab": "DeepChildren"}]})",
         {"DeepChildren.json: values nest deeper than 256 levels"}},
        {"prefabs expanding to 10^8 objects",
         R"({"objects": [{"name": "A", "prefab": "Fan0"}]})",
         {"more than 100000 objects once prefabs expand"}},
        {"a prefab that is a FIFO",
         R"({"objects": [{"name": "A", "prefab": "Pipe"}]})",
         {"Pipe.json: not a regular file"}},
        {"a prefab that is /dev/zero",
         R"({"objects": [{"name": "A", "prefab": "Zero"}]})",
         {"Zero.json: not a regular file"}},
        {"65 colliders on one object",
         R"({"objects": [{"name": "A", "components": [)" + colliders + "]}]}",
         {"object \"A\"", "more than 64 colliders on one object"}},
        {"a 100,000-object parent chain",
         ParentChain(100000, false),
         {"field \"parent\"", "parents nest deeper than 256 levels"}},
        {"the chain listed children first",
         ParentChain(100000, true),
         {"field \"parent\"", "parents nest deeper than 256 levels"}},
        {"a position beyond a float",
         R"({"objects": [{"name": "A", "transform": {"position": [1e39, 0, 0]}}]})",
         {"object \"A\"", "field \"position\"", "within a float's range"}},
        {"a scale beyond a float",
         R"({"objects": [{"name": "A", "transform": {"scale": [1, -3.5e38, 1]}}]})",
         {"field \"scale\"", "within a float's range"}},
        {"a radius beyond a float",
         R"({"objects": [{"name": "A", "components": [{"type": "SphereCollider", "radius": 1e39}]}]})",
         {"component SphereCollider", "field \"radius\"", "a number within a float's range"}},
        {"a long unknown parent name",
         R"({"objects": [{"name": "A", "parent": ")" + std::string(100000, 'x') + "\"}]}",
         {"field \"parent\"", "no object named \"xxx"}},
    };
    engine::SceneLoader loader(prefabs.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            loader.LoadText(c.text, "bad.json", 0);
            ADD_FAILURE() << "the scene loaded";
        } catch (const engine::SceneError& e) {
            std::string message = e.what();
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            // The row with a parent name of 100,000 characters depends on this: its message may
            // show the start of the name but not all of it.
            EXPECT_LT(message.size(), 400u) << "a long value is cut in the message";
            for (auto& part : c.message)
                EXPECT_NE(message.find(part), std::string::npos) << message << "\n  wanted: " << part;
        }
    }
    fs::remove_all(prefabs);
}

// The counterpart to the caps: input right at the parent limit and just under the nesting limit
// must load, whichever end of the chain is listed first.
TEST(BadInput, DeepButLegalHierarchiesLoad) {
    engine::SceneLoader loader(FreshFolder("legal-prefabs").string());
    for (bool reversed : {false, true}) {
        // 257 objects run from O0 to O256, so the last one has 256 ancestors, the deepest chain
        // the limit allows.
        auto scene = loader.LoadText(ParentChain(257, reversed), "deep.json", 0);
        engine::GameObject* last = scene->Find("O256");
        ASSERT_NE(last, nullptr);
        int depth = 0;
        // Counts ancestors by walking up to the root, whose parent is null.
        for (auto* p = last->parent(); p; p = p->parent()) ++depth;
        EXPECT_EQ(depth, 256);
        // The order must hold each object once linking is done, including when children were
        // listed before their parents.
        EXPECT_EQ(scene->HierarchyOrder().size(), 257u);
    }
    // The 250 brackets sit inside the scene object, its object list and object "A", which makes
    // 253 levels, still within 256.
    EXPECT_NO_THROW(
        loader.LoadText(R"({"objects": [{"name": "A", "note": )" + Nested("[", "1", "]", 250) + "}]}", "deep.json", 0));
}

// Every file the loader reads is a regular file of bounded size.
TEST(BadInput, SceneFilesMustBeRegularAndSmall) {
    fs::path folder = FreshFolder("files");
    ::mkfifo((folder / "pipe.json").c_str(), 0644);
    {
        // The inner block closes the stream, so the whole text is on disk before the loader opens
        // the file.
        std::ofstream big(folder / "big.json");
        // Apart from its size this is a valid scene, so the 5 MiB note is the one thing there is
        // to refuse.
        big << R"({"objects": [], "note": ")" << std::string(5 << 20, 'x') << "\"}";
    }
    // The folder itself is one of the inputs. A missing file gets a different message from a file
    // of the wrong kind, so the two causes can be told apart.
    const std::pair<fs::path, std::string> cases[] = {{folder / "pipe.json", "not a regular file"},
                                                      {"/dev/zero", "not a regular file"},
                                                      {folder, "not a regular file"},
                                                      {folder / "big.json", "larger than 4 MiB"},
                                                      {folder / "missing.json", "cannot open the file"}};
    engine::SceneLoader loader(folder.string());
    for (auto& [path, message] : cases) {
        SCOPED_TRACE(path.string());
        try {
            loader.LoadFile(path.string(), 0);
            ADD_FAILURE() << "loaded";
        } catch (const engine::SceneError& e) {
            // Looks for the full path directly followed by the reason, so a message with just the
            // file name would not do.
            EXPECT_NE(std::string(e.what()).find(path.string() + ": " + message), std::string::npos) << e.what();
        }
    }
    fs::remove_all(folder);
}

// Navmesh settings out of a sane range are refused by name and the defaults kept; a grid too
// fine for the level is coarsened, again by name.
TEST(BadInput, NavmeshSettingsStayInRange) {
    struct Case {
        const char* setting;
        engine::Json value;
    };
    // The rows cover values too large, too small, negative, past a float's range and not a number
    // at all. The same wording, "wanted a number from", is expected for each of them.
    const Case cases[] = {{"agentRadius", 1000}, {"agentRadius", 1e9}, {"cellSize", 1e-4}, {"cellSize", 1e-6},
                          {"agentHeight", -1},   {"cellHeight", 1e39}, {"tileSize", 1e12}, {"agentMaxClimb", "high"}};
    const engine::NavMeshSettings defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + c.value.dump());
        ErrorLines errors;
        // The braces build an object with a single key, so one refused setting can produce just
        // one line.
        engine::NavMeshSettings s = engine::NavMeshSettings::FromJson({{c.setting, c.value}});
        ASSERT_EQ(errors.lines.size(), 1u);
        EXPECT_NE(errors.lines[0].find(std::string("settings.navmesh.") + c.setting + ": wanted a number from"),
                  std::string::npos)
            << errors.lines[0];
        EXPECT_EQ(s.agentRadius, defaults.agentRadius);
        EXPECT_EQ(s.cellSize, defaults.cellSize);
        EXPECT_EQ(s.tileSize, defaults.tileSize);
    }
    // The finest cell allowed on a floor 2 km wide would be a 40,000-cell grid.
    engine::NavGeometry floor;
    // The matrix scales first and then moves the box down by half its height of 1, which brings
    // its upper face to y = 0.
    floor.AddBox(glm::scale(glm::translate(glm::mat4(1), {0, -0.5f, 0}), {2000, 1, 2000}), true);
    engine::NavMeshSettings fine = engine::NavMeshSettings::FromJson({{"cellSize", 0.05}});
    // Created after FromJson has accepted 0.05, so the lines checked below come from the build and
    // not from reading the setting.
    ErrorLines errors;
    engine::NavMesh mesh;
    // A cell size that is too fine is not a failure: the mesh is still built, with larger cells
    // and a message.
    EXPECT_TRUE(mesh.Build(floor, fine));
    ASSERT_FALSE(errors.lines.empty());
    EXPECT_NE(errors.lines[0].find("settings.navmesh.cellSize:"), std::string::npos) << errors.lines[0];
    // Divides the floor's width by the cell size really used, and tolerates one cell above the
    // cap.
    EXPECT_LE(2000 / mesh.cellSize(), engine::NavMeshSettings::kMaxGridCells + 1);
}

TEST(BadInput, SceneNamesNeverBecomePaths) {
    fs::path scenes = FreshFolder("names");
    // This file exists and its name is in the build list, so refusing "Level1.json" or
    // "Level1/../Level1" is about how the name is written and not about a missing scene.
    std::ofstream(scenes / "Level1.json") << R"({"objects": []})";
    // Outside the scene folder, where a name with ".." would lead.
    std::ofstream(scenes.parent_path() / "Escape.json") << R"({"objects": []})";
    engine::SceneManager manager(scenes.string(), scenes.string());
    // "Ghost" is listed but never gets a file, which separates an allowed name without a file from
    // a name that is not allowed.
    manager.SetBuildList({"Level1", "Ghost"});
    const char* names[] = {"../Escape", "Level1/../Level1", "/etc/passwd", "..", "Level1.json", ""};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ErrorLines errors;
        EXPECT_EQ(manager.LoadNow(name), nullptr);
        // The deferred path must refuse at the time of the request. A bad name left pending would
        // otherwise surface at a later scene change.
        manager.RequestLoad(name);
        EXPECT_FALSE(manager.hasPendingLoad());
        // Both calls may log, so this asks for at least one line and checks the first.
        ASSERT_FALSE(errors.lines.empty());
        EXPECT_NE(errors.lines[0].find("load refused"), std::string::npos) << errors.lines[0];
    }
    // A build list naming a scene with no file refuses it in one line and keeps the game up.
    ErrorLines errors;
    EXPECT_EQ(manager.LoadNow("Ghost"), nullptr);
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("scene \"Ghost\" has no file"), std::string::npos) << errors.lines[0];
    // After all the refusals the manager must still load a good scene, so a refused name leaves it
    // usable.
    EXPECT_NE(manager.LoadNow("Level1"), nullptr);
    fs::remove_all(scenes);
    fs::remove(scenes.parent_path() / "Escape.json");
}

// One bad entry discards the whole list, the valid "Level1" included, so the manager never works
// from part of a build list.
TEST(BadInput, BuildListWithAPathIsRefusedWhole) {
    fs::path scenes = FreshFolder("buildlist");
    std::ofstream(scenes / "build.json") << R"({"scenes": ["Level1", "../Escape"]})";
    engine::SceneManager manager(scenes.string(), scenes.string());
    ErrorLines errors;
    EXPECT_FALSE(manager.LoadBuildList());
    EXPECT_TRUE(manager.buildList().empty());
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("plain names"), std::string::npos) << errors.lines[0];
    fs::remove_all(scenes);
}

// Runs the real program, since the exit code and the single line on standard error are what a
// caller of a scenario sees.
TEST(BadInput, ScenarioWithUnknownStepExitsTwoWithOneLine) {
    fs::path folder = FreshFolder("scenario");
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    // Steps are counted from 1 in messages: the valid frames step is step 1, so the unknown one
    // after it is reported as step 2.
    const Case cases[] = {
        {"an unknown step", R"({"scene": "InitialScreen", "steps": [{"frames": 1}, {"teleport": "Player"}]})",
         "step 2: unknown step \"teleport\""},
        {"an unknown condition", R"({"scene": "InitialScreen", "steps": [{"expect": {"weather": "rain"}}]})",
         "unknown condition \"weather\""},
        {"no steps", R"({"scene": "InitialScreen"})", "wants \"steps\""},
        {"not JSON", R"({"scene": )", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = folder / "case.json";
        // Each case overwrites the same file, and the temporary stream closes before the program
        // starts reading it.
        std::ofstream(file, std::ios::trunc) << c.text;
        reliability::Run run =
            reliability::RunTiptoe({"--headless", "--scenario", file.string()}, {{"SDL_AUDIODRIVER", "dummy"}});
        EXPECT_EQ(run.exitCode, 2) << run.err;
        auto lines = reliability::Lines(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
        // The line must also give the scenario's path, so a failure among several scenarios can be
        // traced to its file.
        EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
    }
    fs::remove_all(folder);
}

// Values that would run nothing, forever, or something else than written are an invalid
// scenario (exit 2) naming the step and the key.
TEST(BadInput, ScenarioValuesOutOfRangeAreInvalid) {
    fs::path folder = FreshFolder("scenario-range");
    // Puts a valid step in front of the one under test, so an expected "step 2" also proves that
    // the number is counted and not fixed.
    auto steps = [](const std::string& list) {
        return R"({"scene": "InitialScreen", "steps": [{"frames": 1}, )" + list + "]}";
    };
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    // At 60 frames a second, the limit of 216,000 frames equals the 3,600 seconds allowed
    // elsewhere. 18446744073709551615 is 2^64 - 1, which would turn into -1 as a signed 64-bit
    // number. 4294967298 is 2^32 + 2, which would wrap to 2 in a 32-bit int and be stored as a
    // plausible wrong value. That row's mistake is outside the steps, so its message has no step
    // number.
    const Case cases[] = {
        {"frames 1e19", steps(R"({"frames": 1e19})"),
         "step 2: \"frames\" wants a whole number from 0 to 216000, found 1e+19"},
        {"frames past every integer", steps(R"({"frames": 18446744073709551615})"),
         "step 2: \"frames\" wants a whole number"},
        {"negative frames", steps(R"({"frames": -1})"), "step 2: \"frames\" wants a whole number"},
        {"a fraction of a frame", steps(R"({"frames": 2.5})"), "step 2: \"frames\" wants a whole number"},
        {"seconds 1e20", steps(R"({"seconds": 1e20})"), "step 2: \"seconds\" wants seconds from 0 to 3600"},
        {"within 1e300", steps(R"({"until": {"scene": "InitialScreen"}, "within": 1e300})"),
         "step 2: \"within\" wants seconds from 0 to 3600"},
        {"negative within", steps(R"({"until": {"scene": "InitialScreen"}, "within": -1})"),
         "step 2: \"within\" wants seconds"},
        {"an axis held for ever", steps(R"({"axis": {"Horizontal": 1}, "seconds": 1e9})"),
         "step 2: \"seconds\" wants seconds"},
        {"a hold that is text", steps(R"({"tap": {"screen": [1, 1]}, "hold": "long"})"),
         "step 2: \"hold\" wants seconds"},
        {"an argument that is a number", steps(R"({"call": "A/B.C", "arg": 5})"),
         "step 2: \"arg\" wants a string, found 5"},
        {"a tapped object that is a number", steps(R"({"tap": {"object": 5}})"),
         "step 2: \"tap\" holds a value of the wrong kind"},
        {"a note that is a number", steps(R"({"frames": 1, "note": 5})"), "step 2: \"note\" wants a string, found 5"},
        {"a field of view that is a bare number", steps(R"({"expect": {"fov": 5}})"), "step 2: \"fov\" wants"},
        {"a time scale that is text", steps(R"({"expect": {"timeScale": "x"}})"),
         "step 2: \"timeScale\" wants a number"},
        {"a stored value past an int", R"({"scene": "InitialScreen", "prefs": {"Level": 4294967298}, "steps": []})",
         "prefs \"Level\" wants a whole number from -2147483648 to 2147483647, found 4294967298"},
        {"not nested 7,000 deep", steps(R"({"expect": )" + Nested(R"({"not": )", R"({"scene": "X"})", "}", 7000) + "}"),
         "values nest deeper than 256 levels"},
        {"a huge unknown step name", steps("{\"" + std::string(100000, 'q') + "\": 1}"), "step 2: unknown step \"qqq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = folder / "case.json";
        std::ofstream(file, std::ios::trunc) << c.text;
        reliability::Run run =
            reliability::RunTiptoe({"--headless", "--scenario", file.string()}, {{"SDL_AUDIODRIVER", "dummy"}});
        EXPECT_EQ(run.exitCode, 2) << run.err;
        auto lines = reliability::Lines(run.err);
        // Failure output is shortened here, because a broken message could repeat the 100,000
        // characters of the huge step name.
        ASSERT_EQ(lines.size(), 1u) << run.err.substr(0, 2000);
        EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0].substr(0, 2000);
        EXPECT_LT(lines[0].size(), 500u) << "a long value is cut in the message";
        // The JSON library starts its own exception texts with this word, so finding it would mean
        // a raw library message had reached the user.
        EXPECT_EQ(lines[0].find("json.exception"), std::string::npos) << "our words, not the JSON library's";
    }
    fs::remove_all(folder);
}

// A trace that cannot be written fails the run; text cut inside a character never stops it.
TEST(BadInput, TraceFailuresFailTheRunAndCutTextNeverDoes) {
    fs::path folder = FreshFolder("trace");
    fs::path scene = folder / "scene.json";
    // The warning about this setting shows its value cut to 60 bytes, inside a three-byte character.
    std::string euros;
    // The euro sign takes three bytes in UTF-8, so the value is 120 bytes long. Counting the
    // opening quote, nineteen signs end at byte 58, and a cut at 60 splits the twentieth.
    for (int i = 0; i < 40; ++i) euros += "\u20ac";
    std::ofstream(scene) << R"({"settings": {"navmesh": {"agentRadius": ")" + euros + R"("}}, "objects": [
        {"name": "Floor", "nav": "walkable", "transform": {"position": [0, -0.5, 0], "scale": [10, 1, 10]}}]})";
    fs::path scenario = folder / "play.json";
    std::ofstream(scenario) << R"({"sceneFile": "scene.json", "steps": [{"frames": 3}]})";
    // /dev/full opens normally and then fails each write as if the disk were full, while the
    // missing folder already fails on opening. Both must end with exit code 1, so errors have to
    // be noticed at either stage.
    const std::pair<std::string, int> traces[] = {{(folder / "trace.jsonl").string(), 0},
                                                  {"/dev/full", 1},
                                                  {(folder / "no/such/folder/trace.jsonl").string(), 1}};
    for (auto& [trace, code] : traces) {
        SCOPED_TRACE(trace);
        reliability::Run run = reliability::RunTiptoe({"--headless", "--scenario", scenario.string(), "--trace", trace},
                                                      {{"SDL_AUDIODRIVER", "dummy"}});
        EXPECT_EQ(run.exitCode, code) << run.err;
        if (code) {
            EXPECT_NE(run.err.find("the trace " + trace + " could not be written"), std::string::npos) << run.err;
            // A failed trace leaves nothing to read back.
            continue;
        }
        std::ifstream in(trace);
        bool sawWarning = false;
        for (std::string line; std::getline(in, line);) {
            // With exceptions turned off, the parser returns a discarded value for bad input,
            // including invalid UTF-8. A character left cut in half in the trace would therefore
            // show up here.
            engine::Json event = engine::Json::parse(line, nullptr, false);
            ASSERT_FALSE(event.is_discarded()) << line;
            sawWarning = sawWarning || line.find("settings.navmesh.agentRadius") != std::string::npos;
        }
        // Without this the test could pass on a trace that never contained the shortened text.
        EXPECT_TRUE(sawWarning);
    }
    fs::remove_all(folder);
}

TEST(BadInput, NoDisplayWithoutHeadlessSaysSoAndExitsOne) {
    // SDL_VIDEODRIVER is in the list as well as the two display variables, because an inherited
    // driver such as "dummy" would let SDL start without a display.
    reliability::Run run = reliability::RunTiptoe(
        {"--frames", "1"},
        {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}});
    EXPECT_EQ(run.exitCode, 1);
    // Compares the complete error output, so even one additional line from a library fails the
    // test.
    EXPECT_EQ(run.err, "tiptoe: no display found; run with --headless to play without a window\n");
}

// A display whose OpenGL is older than 3.3: one plain sentence and a prompt exit, never a
// game running on without a window.
TEST(BadInput, OldOpenGlSaysWhatTheGameNeedsAndExits) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (./check runs one)";
    fs::path data = FreshFolder("oldgl");
    // The driver's own leaks are traced to it (and suppressed) only with the slow unwinder.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Options already set are kept and these are added after a colon. In the sanitizer a later
    // option overrides an earlier one, so these two win. Turning off the list of suppressions
    // matters because the error output is compared as a whole below.
    std::string options =
        (asan && *asan ? std::string(asan) + ":" : "") + "fast_unwind_on_malloc=0:print_suppressions=0";
    // The overrides make Mesa's software renderer report OpenGL 2.1 and GLSL 1.20, so the result
    // does not depend on the machine's graphics card.
    reliability::Run run = reliability::RunTiptoe({"--data", data.string()},
                                                  {{"SDL_AUDIODRIVER", "dummy"},
                                                   {"LIBGL_ALWAYS_SOFTWARE", "1"},
                                                   {"ASAN_OPTIONS", options},
                                                   {"MESA_GL_VERSION_OVERRIDE", "2.1"},
                                                   {"MESA_GLSL_VERSION_OVERRIDE", "120"}},
                                                  60);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err, "tiptoe: this game needs OpenGL 3.3; your display offers 2.1\n");
    fs::remove_all(data);
}

TEST(BadInput, WindowSizesNoDisplayShowsAreRefusedAtOnce) {
    // 16385 and 63 are one step outside the allowed range. The twenty-digit height does not fit a
    // 64-bit integer, so it must be refused and not wrapped into range, and the last two lack one
    // or both numbers.
    const char* sizes[] = {"99999x99999", "16385x720", "1280x99999999999999999999", "63x63", "x", "1280x"};
    for (const char* size : sizes) {
        SCOPED_TRACE(size);
        // Started without --headless, yet the expected text is the same with or without a display,
        // so the size has to be judged before a window is attempted.
        reliability::Run run = reliability::RunTiptoe({"--size", size}, {{"SDL_AUDIODRIVER", "dummy"}}, 60);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "tiptoe: --size wants WxH from 64x64 to 16384x16384, found \"" + std::string(size) + "\"\n");
    }
}

TEST(BadInput, NoAudioDevicePlaysSilently) {
    fs::path data = FreshFolder("audio");
    // SDL cannot start audio with a driver name it does not know. The run must still finish its 30
    // frames and exit with 0.
    reliability::Run run =
        reliability::RunTiptoe({"--headless", "--frames", "30", "--data", data.string()},
                               {{"SDL_AUDIODRIVER", "no-such-driver"}, {"AUDIODEV", "/dev/null/none"}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Other messages are allowed on standard error; a line that contains "fault" is not.
    for (auto& line : reliability::Lines(run.err)) {
        EXPECT_EQ(line.find("fault"), std::string::npos) << line;
    }
    fs::remove_all(data);
}

}  // namespace
