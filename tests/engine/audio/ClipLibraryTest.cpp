// The clip library: plain names only, broken recipes logged once, clips made once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/ClipLibrary.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

// A recipe folder of its own and the log lines written while the test runs.
class ClipLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // files. Recipes go one level down, in audio, so a test can place a file outside the
        // recipe folder that still lies under m_root and is removed with it.
        m_root = fs::temp_directory_path() / ("tiptoe_clips_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_folder = m_root / "audio";
        fs::create_directories(m_folder);
        m_listener =
            engine::Log::AddListener([this](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        // The listener captures this fixture, so it must be gone before the fixture is.
        engine::Log::RemoveListener(m_listener);
        fs::remove_all(m_root);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // library reads it.
    void Write(const std::string& file, const std::string& text) { std::ofstream(m_folder / file) << text; }
    std::string folder() const { return m_folder.string(); }

    std::vector<std::string> lines;

private:
    fs::path m_root;
    fs::path m_folder;
    int m_listener = 0;
};

}  // namespace

TEST_F(ClipLibraryTest, RefusesNamesThatAreNotPlain) {
    // A recipe outside the folder that a path name could reach.
    Write("../outside.json", R"({"sounds": [{"pitch": 440}]})");
    engine::ClipLibrary library(folder());
    for (const char* name :
         {"../outside", "..", "sub/tick", "sub\\tick", "/etc/passwd", "", ".hidden", "a..b", "tick json"}) {
        SCOPED_TRACE(name);
        lines.clear();
        EXPECT_EQ(library.Get(name), nullptr);
        // Counted afresh for each name: a refusal gives one line, and no second one about a
        // missing file.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("refused clip name"), std::string::npos) << lines[0];
    }
}

TEST_F(ClipLibraryTest, MakesEachClipOnce) {
    Write("beep.json", R"({"sounds": [{"pitch": 440, "length": 0.1}]})");
    engine::ClipLibrary library(folder());
    const engine::AudioClip* first = library.Get("beep");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "beep");
    // A changed file is not read again: the clip in use stays as it was.
    Write("beep.json", R"({"sounds": [{"pitch": 440, "length": 0.5}]})");
    // The same pointer, not merely an equal clip, so callers may hold on to what Get returned
    // while the library lives.
    EXPECT_EQ(library.Get("beep"), first);
    // The first recipe's 0.1 s plus the default release, which sounds after the note's length.
    // Reading the rewritten file would give more than 0.5 s.
    EXPECT_NEAR(first->lengthSeconds(), 0.12, 1e-3);
    EXPECT_TRUE(lines.empty());
}

TEST_F(ClipLibraryTest, BrokenRecipesAreLoggedOnceWithTheirFile) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        const char* message;
    };
    const Case cases[] = {
        {"missing", nullptr, "missing.json: no such recipe"},
        {"garbled", R"({"sounds": [)", "garbled.json: not valid JSON"},
        {"badwave", R"({"sounds": [{"wave": "hum", "pitch": 100}]})", "badwave.json: sounds[0], field \"wave\""},
    };
    engine::ClipLibrary library(folder());
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With no text nothing is written, which leaves the missing recipe truly missing.
        if (c.text) Write(std::string(c.name) + ".json", c.text);
        lines.clear();
        EXPECT_EQ(library.Get(c.name), nullptr);
        // The second request must fail quietly: the library remembers the failure, so a clip asked
        // for every frame cannot flood the log.
        EXPECT_EQ(library.Get(c.name), nullptr);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
        // The message holds the folder as well as the file name, so it shows which recipe to open.
        EXPECT_NE(lines[0].find(folder()), std::string::npos) << lines[0];
    }
}

TEST_F(ClipLibraryTest, RecipesMayCarryComments) {
    // Standard JSON has no comments, so this passes only because the library reads recipes more
    // leniently. The sound gives nothing but a pitch and takes defaults for the rest.
    Write("noted.json", "// a note for designers\n{\"sounds\": [{\"pitch\": \"C5\"}]}");
    engine::ClipLibrary library(folder());
    EXPECT_NE(library.Get("noted"), nullptr);
}
