// Saved progress survives a process killed in the middle of writing, an unwritable data
// folder and a damaged file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "app/AppName.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace {

namespace fs = std::filesystem;

// The process id keeps test programs running at the same time apart, and the label does so for
// tests within one process. The folder is wiped first because a test stopped by an ASSERT leaves
// its files behind, and a later process can be given the same id.
fs::path FreshFolder(const std::string& label) {
    fs::path folder = fs::temp_directory_path() / ("tiptoe-reliability-" + label + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A file that is missing or cannot be opened reads as an empty string, not as an error, so callers
// must check for emptiness or let the JSON parse reject it.
std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts warnings that contain a phrase while it lives.
class WarningCounter {
public:
    // The listener holds this object's address, so the counter must stay where it was built until
    // its destructor removes the listener. Lines logged before construction are not counted, which
    // is why the tests build one ahead of the Prefs::Open they watch.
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
    // Open must run again in the child. The fork copies the parent's values, which stay at Level
    // 1, so without a fresh read each round would start from 1 again and fall below the level the
    // previous child reached.
    engine::Prefs::Open(folder);
    int level = engine::Prefs::GetInt("Level");
    engine::Prefs::SetInt("Level", ++level);
    // The byte goes out only after the first SetInt has returned, so once the parent reads it the
    // file should hold at least one level more than the child found. Leaving by _exit skips the
    // exit handlers and buffered output copied from the test process.
    char ready = 1;
    if (::write(readyPipe, &ready, 1) != 1) ::_exit(1);
    for (;;) engine::Prefs::SetInt("Level", ++level);
}

TEST(PrefsDurability, KilledWriterLeavesTheOldOrTheNewLevel) {
    fs::path folder = FreshFolder("kill");
    engine::Prefs::Open(folder.string());
    engine::Prefs::SetInt("Level", 1);
    fs::path file = engine::Prefs::filePath();

    // The fixed seed gives the same series of pauses in each run, though the scheduler still
    // decides where a kill lands. Pauses run from 0 to 20 ms, about 10 ms on average, so a hundred
    // rounds sleep for roughly a second.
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
        // The parent has closed its own write end, so a child that dies early makes read return 0
        // at end of file and the assertion fails. With that end still open, the read would block
        // forever.
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the writer died before its first write";
        ::close(ready[0]);
        // The kill lands anywhere in the writes that follow: mid-file, mid-rename, between.
        std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // kill only sends the signal. Waiting for the child makes sure that nothing is still
        // writing when the file is read below, and WIFSIGNALED then tells a real kill from a child
        // that left through _exit(1).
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
        // This round's level is the floor for the next. Round 0 reads 1 and saves 2 before its
        // ready byte, so it must leave 2 or more; if it was killed at 57, round 1 must leave at
        // least 58.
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
    // All three SetInt calls fail to reach the disk, yet the player is told once, not once for
    // each save.
    EXPECT_EQ(warnings.count(), 1);
    EXPECT_FALSE(fs::exists(folder));
    fs::remove_all(base);
}

TEST(PrefsDurability, DamagedFileReadsAsEmptyWithOneWarning) {
    struct Case {
        const char* name;
        std::string contents;
    };
    // The numeric cases sit just outside a type's range: -2147483649 is one below the smallest
    // 32-bit int, and 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer can
    // hold. The noise case passes its length because it starts with a zero byte, where a plain C
    // string would end.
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
        // The fallback of -1 tells a missing key from a stored 0, which the usual default could
        // not.
        EXPECT_EQ(engine::Prefs::GetInt("Level", -1), -1);
        EXPECT_FALSE(engine::Prefs::HasKey("Level"));
        EXPECT_EQ(warnings.count(), 1);

        // The next save replaces the damaged file with a whole one.
        engine::Prefs::SetInt("Level", 5);
        engine::Prefs::Open(folder.string());
        EXPECT_EQ(engine::Prefs::GetInt("Level"), 5);
        // The count is still 1 after the second Open, so the rewritten file was read without a new
        // warning.
        EXPECT_EQ(warnings.count(), 1);
    }
    fs::remove_all(folder);
}

}  // namespace

namespace {

// Log lines at warning level while it lives.
class Warnings {
public:
    // Keeps the lines themselves, for tests that check the wording as well as the number. As with
    // WarningCounter, the listener points at this object, so it must not be moved or copied while
    // registered.
    Warnings() {
        m_id = engine::Log::AddListener([this](engine::LogLevel level, const std::string& line) {
            if (level == engine::LogLevel::Warning) lines.push_back(line);
        });
    }
    ~Warnings() { engine::Log::RemoveListener(m_id); }
    std::string All() const {
        std::string all;
        for (auto& line : lines) all += line + "\n";
        return all;
    }
    std::vector<std::string> lines;

private:
    int m_id = 0;
};

TEST(PrefsDurability, OneBadKeyIsDroppedAloneAndTheDamagedFileIsKeptBeside) {
    fs::path folder = FreshFolder("badkey");
    // Level is a whole number and is kept; 0.5 and the text are not, so both keys are dropped, and
    // one warning has to name the two of them.
    const std::string original = R"({"Level": 2, "Volume": 0.5, "Stars": "SECRET-BYTES"})";
    std::ofstream(folder / "prefs.json") << original;
    Warnings warnings;
    engine::Prefs::Open(folder.string());
    EXPECT_EQ(engine::Prefs::GetInt("Level"), 2);
    EXPECT_FALSE(engine::Prefs::HasKey("Volume"));
    EXPECT_FALSE(engine::Prefs::HasKey("Stars"));
    // This is an ASSERT because the checks below index lines[0], which does not exist when no
    // warning came.
    ASSERT_EQ(warnings.lines.size(), 1u) << warnings.All();
    EXPECT_NE(warnings.lines[0].find("\"Volume\""), std::string::npos) << warnings.lines[0];
    EXPECT_NE(warnings.lines[0].find("\"Stars\""), std::string::npos) << warnings.lines[0];
    EXPECT_EQ(warnings.lines[0].find("SECRET"), std::string::npos) << "the file's bytes are not echoed";
    EXPECT_FALSE(fs::exists(folder / "prefs.json.damaged")) << "nothing is written before a save";

    // The first save is the moment the damaged file is set aside: its exact bytes go to
    // prefs.json.damaged, and prefs.json is rewritten with only the good key and the new one. The
    // rewritten file is compared as parsed JSON, so spacing and key order do not matter.
    engine::Prefs::SetInt("Sound", 1);
    EXPECT_EQ(ReadWhole(folder / "prefs.json.damaged"), original);
    EXPECT_EQ(engine::Json::parse(ReadWhole(folder / "prefs.json")),
              engine::Json::parse(R"({"Level": 2, "Sound": 1})"));
    engine::Prefs::SetInt("Sound", 0);
    EXPECT_EQ(ReadWhole(folder / "prefs.json.damaged"), original) << "kept once, not overwritten by later saves";
    fs::remove_all(folder);
}

TEST(PrefsDurability, DamagedBytesAreNeverEchoed) {
    fs::path folder = FreshFolder("echo");
    // A bad key is named (it is what was dropped), its value never; other bytes never appear.
    const std::pair<std::string, bool> cases[] = {{"{\"Level\": SECRET-BYTES", false},
                                                  {"SECRET-BYTES", false},
                                                  {"[\"SECRET-BYTES\"]", false},
                                                  {"{\"Level\": \"SECRET-BYTES\"}", false},
                                                  {"{\"SECRET-KEY\": 1.5}", true}};
    for (const auto& [text, namesKey] : cases) {
        SCOPED_TRACE(text);
        std::ofstream(folder / "prefs.json", std::ios::trunc) << text;
        Warnings warnings;
        engine::Prefs::Open(folder.string());
        ASSERT_EQ(warnings.lines.size(), 1u) << warnings.All();
        EXPECT_NE(warnings.lines[0].find("is damaged"), std::string::npos) << warnings.lines[0];
        // The word may appear exactly when it is part of the key. For {"Level": "SECRET-BYTES"}
        // the search finds nothing, so false matches false; for {"SECRET-KEY": 1.5} the named key
        // contains it, so true matches true.
        EXPECT_EQ(warnings.lines[0].find("SECRET") != std::string::npos, namesKey) << warnings.lines[0];
    }
    fs::remove_all(folder);
}

// A file the game cannot read is warned about, left as it is, and never read without end.
TEST(PrefsDurability, FilesThatCannotBeReadAreRefusedAndLeftAsTheyAre) {
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> make;  // false: not possible here (skipped)
        std::string why;
    };
    // Opening a FIFO for reading can block until a writer comes, and /dev/zero has no end, so both
    // have to be refused by file type before any read. A wrong order in Prefs would show here as a
    // hanging test.
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }, "not a regular file"},
        {"a link to /dev/zero",
         [](const fs::path& p) {
             fs::create_symlink("/dev/zero", p);
             return true;
         },
         "not a regular file"},
        {"a folder", [](const fs::path& p) { return fs::create_directory(p); }, "not a regular file"},
        {"two megabytes",
         [](const fs::path& p) {
             // The padding is 2 << 20 = 2097152 spaces, which JSON allows between tokens, so the
             // text is valid and only its size can be the reason for refusal.
             std::ofstream(p) << "{\"Level\": 1" << std::string(2 << 20, ' ') << "}";
             return true;
         },
         "larger than 1 MiB"},
        {"no read permission",
         [](const fs::path& p) {
             std::ofstream(p) << "{\"Level\": 4}";
             ::chmod(p.c_str(), 0200);
             return ::geteuid() != 0;  // root reads it anyway
         },
         "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path folder = FreshFolder("refused");
        fs::path file = folder / "prefs.json";
        if (!c.make(file)) continue;
        // symlink_status looks at the link itself, not at what it points to, so a link replaced by
        // an ordinary file shows up as a changed type. The size is taken only for regular files,
        // and 0 means there is nothing to compare.
        auto before = fs::symlink_status(file).type();
        auto sizeBefore = fs::is_regular_file(fs::symlink_status(file)) ? fs::file_size(file) : 0;
        Warnings warnings;
        engine::Prefs::Open(folder.string());
        EXPECT_EQ(engine::Prefs::GetInt("Level", -1), -1);
        // The folder itself is writable, so the file system would let a save replace the file. The
        // checks below show that Prefs holds back by itself after a refused read.
        engine::Prefs::SetInt("Level", 3);
        EXPECT_EQ(engine::Prefs::GetInt("Level"), 3) << "play goes on with progress in memory";
        ASSERT_EQ(warnings.lines.size(), 1u) << warnings.All();
        EXPECT_NE(warnings.lines[0].find("cannot read saved progress in " + file.string()), std::string::npos)
            << warnings.lines[0];
        EXPECT_NE(warnings.lines[0].find(c.why), std::string::npos) << warnings.lines[0];
        EXPECT_EQ(fs::symlink_status(file).type(), before) << "the file is not replaced";
        if (sizeBefore) {
            EXPECT_EQ(fs::file_size(file), sizeBefore);
        }
        engine::Prefs::DeleteAll();
        EXPECT_TRUE(fs::exists(fs::symlink_status(file))) << "nor deleted";
        ::chmod(file.c_str(), 0644);
        fs::remove_all(folder);
    }
}

// Sets environment variables for its life, restoring them after.
class ScopedEnvironment {
public:
    // A null value removes the variable. The old value is copied into a string before the change,
    // because the pointer from getenv may no longer be valid after setenv or unsetenv.
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        // Undone newest first, so a name set twice ends at its first value: from 1, setting 2 and
        // then 3 saves 1 and 2, and the undo writes 2 and then 1.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST(PrefsDurability, DataFolderComesFromXdgOrHomeAndNeverTheWorkingFolder) {
    fs::path base = FreshFolder("xdg");
    fs::path cwd = base / "cwd";
    fs::create_directories(cwd);
    std::ofstream(base / "plain-file") << "not a folder";
    fs::path oldCwd = fs::current_path();
    // The working folder is moved to an empty one, so a save made through a relative path would
    // leave a file that the is_empty checks can see. It belongs to the whole process and is put
    // back at the end, before the tree around it is removed.
    fs::current_path(cwd);
    struct Case {
        const char* name;
        std::optional<std::string> xdg, home;
        std::string expectedFile;  // "" for progress in memory
    };
    // Named as the game names itself; its saves stay where earlier versions put them.
    engine::Prefs::SetAppName(app::kOrganisation, app::kApplication);
    // The relative XDG case uses home2 because the case before it has already saved under home,
    // and a file left there could pass for a new one.
    const Case cases[] = {
        {"XDG data folder", (base / "xdg").string(), (base / "home").string(),
         (base / "xdg/Tiptoe/tiptoe/prefs.json").string()},
        {"HOME when XDG is unset", std::nullopt, (base / "home").string(),
         (base / "home/.local/share/Tiptoe/tiptoe/prefs.json").string()},
        {"a relative XDG is ignored", std::string("rel"), (base / "home2").string(),
         (base / "home2/.local/share/Tiptoe/tiptoe/prefs.json").string()},
        {"neither", std::nullopt, std::nullopt, ""},
        {"a relative HOME", std::nullopt, std::string("."), ""},
        {"an unwritable HOME", std::nullopt, (base / "plain-file/home").string(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment env;
        env.Set("TIPTOE_DATA_DIR", nullptr);
        env.Set("XDG_DATA_HOME", c.xdg ? c.xdg->c_str() : nullptr);
        env.Set("HOME", c.home ? c.home->c_str() : nullptr);
        Warnings warnings;
        engine::Prefs::Open();
        engine::Prefs::SetInt("Level", 2);
        engine::Prefs::SetInt("Level", 3);
        EXPECT_EQ(engine::Prefs::GetInt("Level"), 3);
        EXPECT_TRUE(fs::is_empty(cwd)) << "nothing lands in the working folder";
        if (c.expectedFile.empty()) {
            ASSERT_EQ(warnings.lines.size(), 1u) << warnings.All();
            EXPECT_NE(warnings.lines[0].find("progress cannot be saved"), std::string::npos) << warnings.lines[0];
        } else {
            EXPECT_TRUE(warnings.lines.empty()) << warnings.All();
            EXPECT_EQ(engine::Prefs::filePath(), c.expectedFile);
            EXPECT_EQ(engine::Json::parse(ReadWhole(c.expectedFile)), engine::Json::parse(R"({"Level": 3})"));
        }
    }
    // A program that names no application saves nowhere.
    {
        ScopedEnvironment env;
        env.Set("TIPTOE_DATA_DIR", nullptr);
        // The data folder given here is a usable one, so the empty names are the only reason left
        // for not saving.
        env.Set("XDG_DATA_HOME", (base / "xdg").string().c_str());
        engine::Prefs::SetAppName("", "");
        Warnings warnings;
        engine::Prefs::Open();
        engine::Prefs::SetInt("Level", 2);
        EXPECT_EQ(engine::Prefs::filePath(), "");
        EXPECT_EQ(warnings.lines.size(), 1u) << warnings.All();
        EXPECT_TRUE(fs::is_empty(cwd)) << "nothing lands in the working folder";
    }
    fs::current_path(oldCwd);
    fs::remove_all(base);
}

// Two games on one folder: each write has its own temporary file, so a reader only ever sees
// a whole file and no save fails.
TEST(PrefsDurability, TwoWritersOnOneFolderNeverShowAPartialFile) {
    fs::path folder = FreshFolder("two-writers");
    // A whole file is in place before the writers start, so the reader cannot mistake a file not
    // yet created for a partial one.
    std::ofstream(folder / "prefs.json") << "{\"Level\": 0}\n";
    std::vector<pid_t> writers;
    for (int w = 0; w < 2; ++w) {
        pid_t child = ::fork();
        if (child == 0) {
            engine::Log::SetPrintLevel(engine::LogLevel::Off);
            int failures = 0;
            engine::Log::AddListener([&failures](engine::LogLevel, const std::string& line) {
                if (line.find("cannot save progress") != std::string::npos) ++failures;
            });
            engine::Prefs::Open(folder.string());
            // Each writer changes its own key, 0 to 299, but saves from its own memory, so the two
            // files differ and the later one replaces the earlier. That is why the final check
            // accepts either key and expects no particular number.
            for (int i = 0; i < 300; ++i) engine::Prefs::SetInt(w ? "Sound" : "Level", i);
            ::_exit(failures ? 1 : 0);
        }
        writers.push_back(child);
    }
    int reads = 0, bad = 0;
    std::string badText;
    std::map<pid_t, int> codes;
    // Polls without blocking and returns true at the first writer still alive. A finished one has
    // its code stored and is skipped from then on, since a process can be waited for only once.
    // Death by a signal is stored as -1, so it fails the check for 0 just as a failed save does.
    auto running = [&] {
        for (pid_t pid : writers) {
            int status = 0;
            if (codes.count(pid)) continue;
            if (::waitpid(pid, &status, WNOHANG) == 0) return true;
            codes[pid] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return false;
    };
    while (running()) {
        std::string text = ReadWhole(folder / "prefs.json");
        ++reads;
        engine::Json data = engine::Json::parse(text, nullptr, false);
        if (!data.is_object()) {
            ++bad;
            badText = text;
        }
    }
    for (pid_t pid : writers) EXPECT_EQ(codes[pid], 0) << "a writer could not save";
    EXPECT_EQ(bad, 0) << "of " << reads << " reads; one was: \"" << badText << "\"";
    engine::Json last = engine::Json::parse(ReadWhole(folder / "prefs.json"), nullptr, false);
    EXPECT_TRUE(last.is_object() && (last.contains("Level") || last.contains("Sound"))) << last;
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Comparing the whole listing catches a leftover temporary file whatever its name is.
    EXPECT_EQ(names, std::vector<std::string>{"prefs.json"}) << "no temporary file is left";
    fs::remove_all(folder);
}

}  // namespace
