// The persistent store: values survive reopening, a damaged file reads as empty and is replaced,
// writes leave no temporary file, and an unwritable folder keeps values in memory.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Json.h"
#include "engine/core/Prefs.h"
#include "tests/engine/core/CoreTestSupport.h"

namespace coretest {
namespace {

// Gives an empty string for a file that cannot be opened, so a missing file and an empty one look
// alike here; FilesIn tells them apart.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file name in the folder.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted to compare with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets a new folder, but the store itself is static, so a test that reads or sets values
// calls Open on its own folder first.
class PrefsTest : public testing::Test {
protected:
    TempDir dir;
};

TEST_F(PrefsTest, ValuesSurviveReopening) {
    engine::Prefs::Open(dir.path());
    EXPECT_EQ(engine::Prefs::GetInt("LevelLock2"), 0);
    // The second argument is what a missing key reads as; without it the answer is 0.
    EXPECT_EQ(engine::Prefs::GetInt("LevelLock2", -1), -1);
    EXPECT_FALSE(engine::Prefs::HasKey("LevelLock2"));

    engine::Prefs::SetInt("LevelLock2", 1);
    engine::Prefs::SetInt("Stars", -7);
    engine::Prefs::SetInt("Stars", 12);
    EXPECT_EQ(engine::Prefs::filePath(), dir / "prefs.json");
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"prefs.json"});  // no temporary file left

    // Opening the same folder again makes the values come from the file, as after a restart. Stars
    // was set to -7 and then 12, and only 12 may come back.
    engine::Prefs::Open(dir.path());
    EXPECT_EQ(engine::Prefs::GetInt("LevelLock2"), 1);
    EXPECT_EQ(engine::Prefs::GetInt("Stars"), 12);
    EXPECT_TRUE(engine::Prefs::HasKey("Stars"));
    EXPECT_EQ(engine::Json::parse(ReadAll(dir / "prefs.json")),
              engine::Json::parse(R"({"LevelLock2": 1, "Stars": 12})"));

    engine::Prefs::DeleteAll();
    // Read once from memory and once more after reopening, so a DeleteAll that left the file's
    // values in place would be caught.
    EXPECT_EQ(engine::Prefs::GetInt("Stars"), 0);
    engine::Prefs::Open(dir.path());
    EXPECT_EQ(engine::Prefs::GetInt("Stars"), 0);
}

TEST_F(PrefsTest, DamagedFileReadsAsEmptyWithOneWarningAndIsReplaced) {
    // In order: JSON cut off before its closing brace, a list where an object belongs, a string
    // value, a number that is not whole, and an empty file.
    const char* damaged[] = {"{\"Stars\": 3", "[1, 2]", "{\"Stars\": \"three\"}", "{\"Stars\": 2.5}", ""};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        dir.Write("prefs.json", text);
        LogCapture log;
        engine::Prefs::Open(dir.path());
        EXPECT_EQ(engine::Prefs::GetInt("Stars"), 0);
        // The second read shows that the warning is not repeated for each lookup: the log must
        // still hold one line.
        EXPECT_EQ(engine::Prefs::GetInt("Stars"), 0);
        ASSERT_EQ(log.lines.size(), 1u) << log.All();
        EXPECT_EQ(log.levels[0], engine::LogLevel::Warning);
        EXPECT_NE(log.lines[0].find("is damaged"), std::string::npos) << log.lines[0];

        // Saving one value writes a good file over the damaged one. The same capture is still
        // listening during the second Open, so a count of 1 means that file was read without a new
        // warning.
        engine::Prefs::SetInt("Lives", 2);
        engine::Prefs::Open(dir.path());
        EXPECT_EQ(engine::Prefs::GetInt("Lives"), 2);
        EXPECT_EQ(log.lines.size(), 1u) << log.All();
        EXPECT_EQ(engine::Json::parse(ReadAll(dir / "prefs.json")), engine::Json::parse(R"({"Lives": 2})"));
    }
}

TEST_F(PrefsTest, UnwritableFolderWarnsOnceAndKeepsValuesInMemory) {
    // A folder under a regular file cannot be made, even by root; chmod stops everyone else.
    std::string folder = dir / "locked";
    if (::geteuid() == 0) {
        dir.Write("plain.txt", "not a folder");
        folder = dir / "plain.txt/sub";
    } else {
        std::filesystem::create_directory(folder);
        ::chmod(folder.c_str(), 0500);
    }
    // Listening starts before Open, so the single warning is counted whether it comes from Open or
    // from the first SetInt.
    LogCapture log;
    engine::Prefs::Open(folder);
    engine::Prefs::SetInt("Stars", 4);
    engine::Prefs::SetInt("Stars", 5);
    engine::Prefs::SetInt("Lives", 1);
    EXPECT_EQ(engine::Prefs::GetInt("Stars"), 5);
    EXPECT_EQ(engine::Prefs::GetInt("Lives"), 1);
    ASSERT_EQ(log.lines.size(), 1u) << log.All();
    EXPECT_EQ(log.levels[0], engine::LogLevel::Warning);
    EXPECT_NE(log.lines[0].find("cannot save progress in " + folder), std::string::npos) << log.lines[0];
}

TEST_F(PrefsTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
    std::string path = dir / "data.json";
    ASSERT_TRUE(engine::Prefs::WriteFileAtomically(path, "first\n"));
    // The second write goes over an existing file, so replacing is tested as well as creating.
    ASSERT_TRUE(engine::Prefs::WriteFileAtomically(path, "second\n"));
    EXPECT_EQ(ReadAll(path), "second\n");
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"data.json"});

    // A failed write (here: past the file size limit, which binds root too) leaves the old
    // file as it was and no temporary file behind.
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered. The hard limit stays as it was, which lets the process raise
    // the soft one again afterwards.
    struct rlimit tiny = limit;
    tiny.rlim_cur = 2;
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that the
    // function can report.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    // "third\n" is 6 bytes against a limit of 2. The result is kept and checked only after the
    // limit and the handler are back, so the limit cannot hit the test's own output.
    bool written = engine::Prefs::WriteFileAtomically(path, "third\n");
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadAll(path), "second\n");
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"data.json"});
    // Missing parent folders make the write fail; they are not created on the way.
    EXPECT_FALSE(engine::Prefs::WriteFileAtomically(dir / "no/such/folder/data.json", "x"));
}

}  // namespace
}  // namespace coretest
