// A player's window destroyed by another program (a window manager's kill, `xdotool
// windowclose`): the game leaves as if it had been closed, exit 0 and no X error, and the
// progress it saved stays.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/Json.h"
#include "tests/reliability/RunTiptoe.h"

namespace fs = std::filesystem;

namespace {

// What a shell command prints, and whether it ran at all.
bool Capture(const std::string& command, std::string& out) {
    out.clear();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return false;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    return ::pclose(pipe) == 0;
}

// Polls what until it holds, for up to seconds; the machine may be busy.
template <typename Predicate>
bool WaitFor(Predicate what, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (what()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return what();
}

int StoredLevel(const fs::path& prefs) {
    engine::Json stored = engine::Json::parse(reliability::ReadAll(prefs), nullptr, false);
    if (!stored.is_object() || !stored.contains("Level") || !stored["Level"].is_number_integer()) return 0;
    return stored["Level"].get<int>();
}

TEST(Window, DestroyedFromOutsideTheGameEndsCleanlyAndKeepsProgress) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (./check runs the tests under xvfb-run)";
    std::string ignored;
    if (!Capture("command -v xdotool", ignored))
        GTEST_SKIP() << "xdotool is not installed and could not be (scripts/setup.sh installs it as root)";

    struct Case {
        const char* what;
        const char* before;  // an xdotool command on the window first, or ""
    } cases[] = {
        {"while it plays", ""},
        // Hidden, the game waits in the background and draws nothing, so no X call of its own
        // fails: only the window system's notice can tell it.
        {"while it waits hidden", "windowunmap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string pattern = (fs::temp_directory_path() / "tiptoe-window-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        const fs::path data = pattern;
        // No leak check at this exit: it stops every thread, and with the driver's threads
        // mid-teardown after the window vanished its tracer has now and then crashed (signal 11)
        // on a correct build. This test is about the exit and the progress; leaks are the soak's.
        reliability::Running game = reliability::StartTiptoe(
            {"--scene", "Level1", "--data", data.string()},
            {{"SDL_AUDIODRIVER", "dummy"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
        ASSERT_GT(game.pid, 0);

        std::string window;
        const bool shown = WaitFor(
            [&] {
                return Capture("xdotool search --pid " + std::to_string(game.pid) + " 2>/dev/null", window) &&
                       !window.empty();
            },
            60);
        window = window.substr(0, window.find('\n'));
        const bool saved = shown && WaitFor([&] { return StoredLevel(data / "prefs.json") == 1; }, 60);
        std::string out;
        bool closed = saved;
        if (closed && *c.before) {
            closed = Capture(std::string("xdotool ") + c.before + " " + window + " 2>&1", out);
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        closed = closed && Capture("xdotool windowclose " + window + " 2>&1", out);
        // Not shown, not saved or not closed: the game is stopped here and the run says why.
        if (!closed) ::kill(game.pid, SIGKILL);
        reliability::Run run = reliability::WaitTiptoe(game, 60);
        ASSERT_TRUE(shown) << "no window appeared; the game said: " << run.err;
        ASSERT_TRUE(saved) << "level 1 never stored its start; the game said: " << run.err;
        ASSERT_TRUE(closed) << "xdotool failed: " << out;

        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err.find("X Error"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("the game's window was destroyed from outside; the game ends"), std::string::npos)
            << run.err;
        EXPECT_EQ(StoredLevel(data / "prefs.json"), 1) << "the progress saved before stays";
        fs::remove_all(data);
    }
}

}  // namespace
