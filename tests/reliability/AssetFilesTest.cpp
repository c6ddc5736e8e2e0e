// Animator controllers and sound recipes are read as scene files are: only regular files,
// bounded in size and in nesting, each refusal one message naming the file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

// Feeds the animator controller loader and the sound clip library the same set of unusable files
// and checks that each refusal names the file and the reason. Cases derives the bad texts from a
// good one, Make puts each on disk in the fixture's temporary folder, and the tests load it by its
// case name. Controllers refuse by throwing a ConfigFault, while sounds return null and log one
// line.
std::string Nested(int depth) { return std::string(size_t(depth), '[') + "1" + std::string(size_t(depth), ']'); }

enum class Content { Fifo, Folder, Text };

struct Case {
    const char* name;
    Content content;
    std::string text;  // for Content::Text
    const char* message;
};

// Each hostile kind of file, made from a good file's text where it needs one.
std::vector<Case> Cases(const std::string& good) {
    // The good text must end in "]}". Dropping its last character reopens the object for one more
    // key, and dropping two leaves it unfinished. The big note holds 5 << 20 = 5,242,880 bytes
    // against a limit of 4,194,304, and 300 brackets exceed 256 levels.
    return {
        {"pipe", Content::Fifo, "", "not a regular file"},
        {"folder", Content::Folder, "", "not a regular file"},
        {"big", Content::Text, good.substr(0, good.size() - 1) + R"(, "note": ")" + std::string(5 << 20, 'x') + "\"}",
         "larger than 4 MiB"},
        {"deep", Content::Text, good.substr(0, good.size() - 1) + R"(, "note": )" + Nested(300) + "}",
         "values nest deeper than 256 levels"},
        {"garbled", Content::Text, good.substr(0, good.size() - 2), "not valid JSON at line"},
    };
}

void Make(const fs::path& file, const Case& c) {
    switch (c.content) {
    case Content::Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); break;
    case Content::Folder: fs::create_directories(file); break;
    case Content::Text: std::ofstream(file) << c.text; break;
    }
}

class AssetFilesTest : public ::testing::Test {
protected:
    AssetFilesTest() {
        // mkdtemp writes the unique name over the six X characters, so it needs this writable
        // string, which afterwards holds the real path.
        std::string pattern = (fs::temp_directory_path() / "tiptoe-assets-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder";
        folder = pattern;
        fs::create_directories(folder / "animators");
        fs::create_directories(folder / "audio");
    }
    ~AssetFilesTest() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(AssetFilesTest, HostileAnimatorControllersAreFaultsNamingTheFile) {
    const std::string good = R"({"states": ["Idle"]})";
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything loads it.
    std::ofstream(folder / "animators" / "good.json") << good;
    engine::EngineOptions options;
    options.headless = true;
    // Load is given a bare name, so the folder reaches it through these options.
    options.assetDir = folder.string();
    engine::Engine engine(options);
    EXPECT_EQ(engine::AnimatorController::Load("good")->states().size(), 1u) << "a plain controller loads";
    for (const Case& c : Cases(good)) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / "animators" / (std::string(c.name) + ".json");
        Make(file, c);
        try {
            engine::AnimatorController::Load(c.name);
            ADD_FAILURE() << "loaded";
        } catch (const engine::ConfigFault& fault) {
            EXPECT_NE(std::string(fault.what()).find(file.string() + ": " + c.message), std::string::npos)
                << fault.what();
        }
    }
}

TEST_F(AssetFilesTest, HostileSoundRecipesAreRefusedWithOneLineNamingTheFile) {
    // The leading note is not standard JSON. The derived cases carry it too, so their expected
    // messages also show that the note itself is not what gets refused.
    const std::string good = "// a designer's note\n{\"sounds\": [{\"pitch\": 440, \"length\": 0.1}]}";
    std::ofstream(folder / "audio" / "good.json") << good;
    std::vector<std::string> lines;
    const int id = engine::Log::AddListener([&](engine::LogLevel level, const std::string& line) {
        if (level >= engine::LogLevel::Warning) lines.push_back(line);
    });
    engine::ClipLibrary library((folder / "audio").string());
    EXPECT_NE(library.Get("good"), nullptr) << "recipes keep their notes";
    for (const Case& c : Cases(good)) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / "audio" / (std::string(c.name) + ".json");
        Make(file, c);
        // Emptied for each case, so the count of one below covers just this refusal.
        lines.clear();
        EXPECT_EQ(library.Get(c.name), nullptr);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(file.string() + ": " + c.message), std::string::npos) << lines[0];
    }
    engine::Log::RemoveListener(id);
}

}  // namespace
