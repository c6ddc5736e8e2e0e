// `tiptoe --drive` and scripts/playtest: level 1 played through stdin in a real window (Xvfb and
// Mesa's software renderer here), frozen between commands. The thief's screen point comes from
// the scene run headless here: the driver itself tells no positions.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ReadPng.h"
#include "app/WorldQueries.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"

namespace {

namespace fs = std::filesystem;

// Runs the built game as a child process and checks its line protocol: one command goes in, one
// status or error line comes back. Driven owns the process and its pipes, ParseStatus reads the
// answers, and the picture helpers judge what the player would see. The first test takes its tap
// points from an engine run inside the test process, then plays the same scene in the child. The
// others cover the start without a display and the playtest script. Frame numbers are compared
// exactly, because the game advances only when a command asks for it.
constexpr int kAnswerSeconds = 300;  // software GL under the sanitizers on a loaded machine

fs::path TempDir(const std::string& name) {
    // The process id keeps test processes that run at the same time apart; a leftover directory
    // under the same name is emptied first.
    fs::path dir = fs::temp_directory_path() / ("tiptoe-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The game with its stdin and stdout on pipes.
class Driven {
public:
    // Starts the game with args after the program name. If a pipe cannot be made, the process id
    // and both descriptors keep their -1.
    explicit Driven(const std::vector<std::string>& args) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            // The child must drop its own copy of the write end in[1]: while it is open, the game
            // would never see the end of its stdin, even after CloseInput.
            for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
            // execv takes pointers to mutable characters, so the arguments are copied; the copies
            // must not change once argv points into them.
            std::vector<std::string> copies = args;
            std::vector<char*> argv;
            std::string binary = TIPTOE_BINARY;
            argv.push_back(binary.data());
            for (auto& a : copies) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(binary.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }

    // Leaves no child behind when a test stops early: a game still running is killed and then
    // reaped. After a successful Wait the process id is -1 and this step is skipped, which matters
    // because kill and waitpid give -1 the meaning of many processes.
    ~Driven() {
        CloseInput();
        if (m_out >= 0) ::close(m_out);
        if (m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    // One line of answer; "" when none came in time or the game ended.
    std::string ReadLine() {
        // One deadline covers the whole line, so an answer that arrives in pieces does not restart
        // the clock.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kAnswerSeconds);
        for (;;) {
            // The buffer is searched before any read, since one read may have brought several
            // lines; the rest waits for the next call.
            auto newline = m_buffer.find('\n');
            if (newline != std::string::npos) {
                std::string line = m_buffer.substr(0, newline);
                m_buffer.erase(0, newline + 1);
                return line;
            }
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return "";
            pollfd p{m_out, POLLIN, 0};
            // Zero is a timeout and a negative result an error; both end as an empty answer.
            if (::poll(&p, 1, int(left.count())) <= 0) return "";
            char chunk[512];
            ssize_t n = ::read(m_out, chunk, sizeof chunk);
            // Zero bytes means the game closed its stdout, usually by ending; an unfinished line
            // is then not returned.
            if (n <= 0) return "";
            m_buffer.append(chunk, size_t(n));
        }
    }

    // Sends one command with its newline and waits for the one line that answers it. Commands and
    // answers stay in step only while each command is answered by exactly one line.
    std::string Send(const std::string& command) {
        std::string line = command + "\n";
        if (::write(m_in, line.data(), line.size()) != ssize_t(line.size())) return "";
        return ReadLine();
    }

    // May be called again: the descriptor is set to -1, so the destructor does not close a number
    // that may since belong to another file.
    void CloseInput() {
        if (m_in >= 0) ::close(m_in);
        m_in = -1;
    }

    // The exit code, or -1 when the game did not end in time.
    int Wait() {
        // Polls every 100 ms, 300 * 10 = 3000 times, so about 300 seconds at most.
        for (int i = 0; i < kAnswerSeconds * 10; ++i) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                // The child is reaped here, so its id may be reused and must not be signalled
                // later.
                m_pid = -1;
                // A game ended by a signal reports 128 plus its number, as shells do: SIGKILL (9)
                // gives 137.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::usleep(100000);
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    // Bytes read from the game but not yet returned as a line.
    std::string m_buffer;
};

// The defaults of -1 cannot come from an answer, whose numbers have no sign; a failed parse leaves
// the struct as it was.
struct Status {
    long frame = -1;
    double time = -1;
    std::string scene;
};

// "ok frame=N time=T scene=NAME" and nothing more.
bool ParseStatus(const std::string& line, Status& status) {
    static const std::regex form(R"(^ok frame=(\d+) time=(\d+\.\d{3}) scene=(\S+)$)");
    std::smatch m;
    if (!std::regex_match(line, m, form)) return false;
    status = {std::stol(m[1]), std::stod(m[2]), m[3]};
    return true;
}

// Where level 1 draws the thief and a floor point ahead of her after the first frame, in the
// 1280x720 reference pixels the driver takes.
void Level1Points(const fs::path& data, glm::vec2& thief, glm::vec2& floor) {
    // These prefs get a directory of their own, apart from the one the driven game is given.
    engine::Prefs::Open(data.string());
    engine::EngineOptions options;
    engine::Engine engine(options);
    engine::Input::SetScreenSize({1280, 720});
    ASSERT_TRUE(engine.StartScene("Level1"));
    engine.RunFrame(1.0f / 60.0f);
    engine::GameObject* body = engine.scene()->Find("Player/Body");
    ASSERT_NE(body, nullptr);
    std::string why;
    ASSERT_TRUE(app::ScreenPointOfWorld(body->transform().position(), thief, why)) << why;
    ASSERT_TRUE(app::ScreenPointOfWorld({-5.5f, 0, 1.0f}, floor, why)) << why;
}

// The thief's face badge in the top-left corner rings orange while she is selected.
int OrangeInFaceBadge(const pictures::Image& image) {
    int count = 0;
    for (int y = 20; y < 175; ++y) {
        for (int x = 20; x < 150; ++x) {
            const uint8_t* p = image.At(x, y);
            // The condition counts as 0 or 1, so this adds one for each orange pixel.
            count += p[0] > 200 && p[1] > 120 && p[1] < 200 && p[2] < 100;
        }
    }
    return count;
}

// Asks for a picture and loads it. A bad answer is recorded as a failure without stopping, and the
// result tells only whether the file could be read.
bool Shot(Driven& game, const fs::path& png, pictures::Image& image) {
    std::string answer = game.Send(R"({"shot": ")" + png.string() + R"("})");
    Status status;
    EXPECT_TRUE(ParseStatus(answer, status)) << answer;
    return pictures::ReadPng(png.string(), image);
}

std::string Tap(glm::vec2 point) {
    return R"({"tap": {"screen": [)" + std::to_string(point.x) + ", " + std::to_string(point.y) + "]}}";
}

TEST(Drive, PlaysLevel1CommandByCommandAndShowsOnlyTheScreen) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (./check runs the tests under xvfb-run)";
    fs::path dir = TempDir("drive");
    glm::vec2 thief, floor;
    Level1Points(dir / "points", thief, floor);
    // An ASSERT inside Level1Points returns from that helper alone, so the test has to stop itself
    // here.
    if (HasFatalFailure()) return;

    Driven game({"--drive", "--scene", "Level1", "--data", (dir / "data").string()});
    Status status;
    std::string ready = game.ReadLine();
    ASSERT_TRUE(ParseStatus(ready, status)) << "first line: " << ready;
    EXPECT_EQ(status.frame, 1) << "ready once the first frame is drawn";
    EXPECT_EQ(status.scene, "Level1");

    pictures::Image before;
    ASSERT_TRUE(Shot(game, dir / "ready.png", before));
    // The two bounds, under 20 here and over 300 after the tap, leave a wide gap so that a few
    // stray orange pixels decide nothing.
    EXPECT_LT(OrangeInFaceBadge(before), 20) << "nobody is selected at the start";

    // A tap is queued input: it takes no frame of its own.
    std::string answer = game.Send(Tap(thief));
    ASSERT_TRUE(ParseStatus(answer, status)) << answer;
    EXPECT_EQ(status.frame, 1);
    // Lets the queued tap take effect before the next one: frame 1 plus 3 gives 4.
    answer = game.Send(R"({"frames": 3})");
    ASSERT_TRUE(ParseStatus(answer, status)) << answer;
    EXPECT_EQ(status.frame, 4);
    answer = game.Send(Tap(floor));
    ASSERT_TRUE(ParseStatus(answer, status)) << answer;

    // Commands a player could not give, or that are no commands: each says why, the game goes on
    // where it was.
    const char* invalid[] = {
        "not json",
        "[1, 2]",
        "{}",
        R"({"press": "ContinueButton"})",
        R"({"tap": {"object": "Player/Body"}})",
        R"({"tap": {"world": [-5.5, 0, 1]}})",
        R"({"expect": {"scene": "Level1"}})",
        R"({"setField": {"Player/Transform.position": [0, 0, 0]}})",
        R"({"seconds": -1})",
        R"({"tap": {"screen": [1, 2]}, "seconds": 1})",
        R"({"tap": {"screen": [1281, 300]}})",
        R"({"tap": {"screen": [640]}})",
        R"({"shot": 7})",
    };
    for (const char* command : invalid) {
        answer = game.Send(command);
        // Searching backwards from position 0 can match only there, so this tests the prefix.
        EXPECT_EQ(answer.rfind("error: ", 0), 0u) << command << " answered " << answer;
        EXPECT_EQ(answer.find('\n'), std::string::npos);
    }

    answer = game.Send(R"({"seconds": 3})");
    ASSERT_TRUE(ParseStatus(answer, status)) << "play goes on after the errors: " << answer;
    // Three seconds at 60 frames a second are 180 frames on top of the 4 already run; none of the
    // refused commands added one.
    EXPECT_EQ(status.frame, 4 + 180);
    // 184 / 60 is 3.0667, printed with three decimals, so the tolerance has to cover the rounding.
    EXPECT_NEAR(status.time, 184 / 60.0, 0.002);
    EXPECT_EQ(status.scene, "Level1") << "walking to the open floor ahead of her loses nothing";

    pictures::Image image;
    ASSERT_TRUE(Shot(game, dir / "shot.png", image));
    EXPECT_EQ(image.width, 1280);
    EXPECT_EQ(image.height, 720);
    EXPECT_GT(pictures::CountColours(image), 50u) << "the picture is blank";
    EXPECT_GT(OrangeInFaceBadge(image), 300) << "the tap on her screen point selected the thief";
    // Asking for zero frames reads the status without moving the game on.
    answer = game.Send(R"({"frames": 0})");
    ASSERT_TRUE(ParseStatus(answer, status)) << answer;
    EXPECT_EQ(status.frame, 184) << "a picture takes no frame";

    game.CloseInput();
    EXPECT_EQ(game.Wait(), 0) << "the end of stdin ends the game";
    fs::remove_all(dir);
}

TEST(Drive, WithoutADisplaySaysSoAndExits2) {
    // Both display variables are removed for the child, so the result is the same on a desktop;
    // stderr joins stdout so that the message can be searched.
    std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + TIPTOE_BINARY + " --drive </dev/null 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char chunk[256];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, n);
    // pclose gives a wait status, not the bare exit code, so it is unpacked below.
    int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << out;
    EXPECT_NE(out.find("no display"), std::string::npos) << out;
}

// The shell front end: a session in the background, one call per command.
TEST(Playtest, StartTapWaitStop) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (./check runs the tests under xvfb-run)";
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs xvfb-run";
    fs::path dir = TempDir("playtest");
    fs::path session = dir / "session";
    fs::path log = dir / "log";
    // The variable and the timeout apply to each call of the script, so a hung call ends after 600
    // seconds.
    std::string run = std::string("TIPTOE_BIN=") + TIPTOE_BINARY + " timeout 600 " + TIPTOE_PLAYTEST + " --dir " +
                      session.string() + " ";
    // Output is appended to one log across the calls, so its line order is the order of the calls.
    // A call ended by a signal counts as -1.
    auto call = [&](const std::string& args) {
        int status = std::system((run + args + " >>" + log.string() + " 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(call("start --scene Level1"), 0);
    EXPECT_EQ(call("tap 640 360"), 0);
    EXPECT_EQ(call("wait 1 --frames 3"), 0);
    EXPECT_EQ(call("stop"), 0);
    EXPECT_NE(call("tap 640 360"), 0) << "no game after stop";

    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::ostringstream all;
    for (auto& line : lines) all << line << "\n";
    // One line each from start and tap, three picture paths and a status from wait, and one from
    // stop make 7; the failed last tap may add more.
    ASSERT_GE(lines.size(), 7u) << all.str();
    Status status;
    EXPECT_TRUE(ParseStatus(lines[0], status) && status.frame == 1) << all.str();
    EXPECT_TRUE(ParseStatus(lines[1], status) && status.frame == 1) << all.str();
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(lines[1 + size_t(i)], (session / ("0001-" + std::to_string(i) + ".png")).string());
    // One second is 60 frames after frame 1, hence 61; the 3 given to wait is the number of
    // pictures and adds no frames.
    EXPECT_TRUE(ParseStatus(lines[5], status) && status.frame == 61) << all.str();
    EXPECT_TRUE(ParseStatus(lines[6], status) && status.frame == 61) << "stop answers too\n" << all.str();
    // The pictures are read after stop, so they must outlast the session.
    for (int i = 1; i <= 3; ++i) {
        pictures::Image image;
        EXPECT_TRUE(pictures::ReadPng((session / ("0001-" + std::to_string(i) + ".png")).string(), image));
        EXPECT_GT(pictures::CountColours(image), 50u);
    }
    fs::remove_all(dir);
}

}  // namespace
