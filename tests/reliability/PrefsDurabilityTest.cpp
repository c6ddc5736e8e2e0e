// Saved progress survives a process killed in the middle of writing, an unwritable data
// folder and a damaged file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace {

namespace fs = std::filesystem;

fs::path FreshFolder(const std::string& label) {
    fs::path folder = fs::temp_directory_path() / ("tiptoe-reliability-" + label + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts warnings that contain a phrase while it lives.
class WarningCounter {
public:
    explicit WarningCounter(std::string phrase) : m_phrase(std::move(phrase)) {
        m_id = engine::Log::AddListener([this](engine::LogLevel level, const std::string& line) {
            if (level == engine::LogLevel::Warning && line.find(m_phrase) != std::string::npos) ++m_count;
        });
    }
    ~WarningCounter() { engine::Log::RemoveListener(m_id); }
    int count() const { return m_count; }

private:
    std::string m_phrase;
    int m_id = 0;
    int m_count = 0;
};

// The child writes ever larger levels until it is killed, saying on the pipe when its first
// write is done; it never returns into the test.
[[noreturn]] void WriteLevelsForever(const std::string& folder, int readyPipe) {
    engine::Log::SetPrintLevel(engine::LogLevel::Off);
    engine::Prefs::Open(folder);
    int level = engine::Prefs::GetInt("Level");
    engine::Prefs::SetInt("Level", ++level);
    char ready = 1;
    if (::write(readyPipe, &ready, 1) != 1) ::_exit(1);
    for (;;) engine::Prefs::SetInt("Level", ++level);
}

TEST(PrefsDurability, KilledWriterLeavesTheOldOrTheNewLevel) {
    fs::path folder = FreshFolder("kill");
    engine::Prefs::Open(folder.string());
    engine::Prefs::SetInt("Level", 1);
    fs::path file = engine::Prefs::filePath();

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pauseMicros(0, 20000);
    int lastLevel = 1;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) WriteLevelsForever(folder.string(), ready[1]);
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the writer died before its first write";
        ::close(ready[0]);
        // The kill lands anywhere in the writes that follow: mid-file, mid-rename, between.
        std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        std::string text = ReadWhole(file);
        ASSERT_FALSE(text.empty()) << "the saved file is empty";
        engine::Json data = engine::Json::parse(text, nullptr, false);
        ASSERT_FALSE(data.is_discarded()) << "the saved file is damaged: " << text;
        ASSERT_TRUE(data.is_object() && data.contains("Level") && data["Level"].is_number_integer()) << text;
        int level = data["Level"].get<int>();
        // The child counts up from what it read and had saved one more before the kill: anything
        // else is lost progress.
        EXPECT_GT(level, lastLevel);
        lastLevel = level;
    }
    fs::remove_all(folder);
}

TEST(PrefsDurability, UnwritableFolderPlaysOnWithOneWarning) {
    fs::path base = FreshFolder("unwritable");
    // A folder under a regular file cannot be made, even by root.
    std::ofstream(base / "plain-file") << "not a folder";
    fs::path folder = base / "plain-file" / "data";

    WarningCounter warnings("cannot save progress");
    engine::Prefs::Open(folder.string());
    EXPECT_EQ(engine::Prefs::GetInt("Level"), 0);
    engine::Prefs::SetInt("Level", 3);
    engine::Prefs::SetInt("Level", 4);
    engine::Prefs::SetInt("Sound", 1);
    EXPECT_EQ(engine::Prefs::GetInt("Level"), 4) << "values stay in memory for this session";
    EXPECT_EQ(warnings.count(), 1);
    EXPECT_FALSE(fs::exists(folder));
    fs::remove_all(base);
}

TEST(PrefsDurability, DamagedFileReadsAsEmptyWithOneWarning) {
    struct Case {
        const char* name;
        std::string contents;
    };
    const Case cases[] = {
        {"empty", ""},
        {"cut short", "{\"Level\": 3"},
        {"not an object", "[1, 2, 3]"},
        {"a level that is text", "{\"Level\": \"five\"}"},
        {"a level that is a fraction", "{\"Level\": 2.5}"},
        {"a level past the integer range", "{\"Level\": 99999999999}"},
        {"a level below the integer range", "{\"Level\": -2147483649}"},
        {"a level past every integer", "{\"Level\": 18446744073709551616}"},
        {"binary noise", std::string("\x00\xff\x13{\"Level\"", 10)},
    };
    fs::path folder = FreshFolder("damaged");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(folder / "prefs.json", std::ios::binary | std::ios::trunc) << c.contents;
        WarningCounter warnings("is damaged");
        engine::Prefs::Open(folder.string());
        EXPECT_EQ(engine::Prefs::GetInt("Level", -1), -1);
        EXPECT_FALSE(engine::Prefs::HasKey("Level"));
        EXPECT_EQ(warnings.count(), 1);

        // The next save replaces the damaged file with a whole one.
        engine::Prefs::SetInt("Level", 5);
        engine::Prefs::Open(folder.string());
        EXPECT_EQ(engine::Prefs::GetInt("Level"), 5);
        EXPECT_EQ(warnings.count(), 1);
    }
    fs::remove_all(folder);
}

} // namespace
