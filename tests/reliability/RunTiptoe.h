// Runs the built tiptoe executable as a player would start it, with its own environment, and
// collects its exit code and output.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace reliability {

constexpr int kSanitizerExit = 86;

struct Run {
    int exitCode = -1;
    std::string out, err;
};

// The executable of the same build: build/<name>/app/tiptoe beside build/<name>/tests/.
inline std::filesystem::path TiptoeBinary() {
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    return self.parent_path().parent_path() / "app" / "tiptoe";
}

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// env: variables to set; nullopt removes one.
using Environment = std::map<std::string, std::optional<std::string>>;

// A run started and not yet waited for.
struct Running {
    pid_t pid = -1;
    std::string outFile, errFile;
};

inline Running StartTiptoe(const std::vector<std::string>& args, const Environment& env = {}) {
    static int counter = 0;
    std::filesystem::path base = std::filesystem::temp_directory_path() /
                                 ("tiptoe-run-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    Running running;
    running.outFile = base.string() + ".out";
    running.errFile = base.string() + ".err";
    std::string binary = TiptoeBinary().string();
    pid_t child = ::fork();
    if (child == 0) {
        for (auto& [name, value] : env) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        // A sanitizer report exits kSanitizerExit, so a crash never passes for an ordinary
        // failure (1) or an invalid scenario (2), nor one of those for a crash.
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            const char* old = std::getenv(name);
            std::string options = old && *old ? std::string(old) + ":" : "";
            ::setenv(name, (options + "exitcode=" + std::to_string(kSanitizerExit)).c_str(), 1);
        }
        if (!std::freopen(running.outFile.c_str(), "w", stdout) || !std::freopen(running.errFile.c_str(), "w", stderr))
            ::_exit(126);
        std::vector<char*> argv;
        argv.push_back(binary.data());
        std::vector<std::string> copies = args;
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    running.pid = child;
    return running;
}

// timeoutSeconds > 0: a run still going then is killed (exit code 128 + SIGKILL).
inline Run WaitTiptoe(const Running& running, int timeoutSeconds = 0) {
    const pid_t child = running.pid;
    Run run;
    int status = 0;
    bool reaped = false;
    if (child > 0 && timeoutSeconds > 0) {
        for (int waited = 0; !reaped; ++waited) {
            reaped = ::waitpid(child, &status, WNOHANG) == child;
            if (reaped) break;
            if (waited >= timeoutSeconds * 20) {
                ::kill(child, SIGKILL);
                break;
            }
            ::usleep(50000);
        }
    }
    if (child > 0 && (reaped || ::waitpid(child, &status, 0) == child)) {
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    run.out = ReadAll(running.outFile);
    run.err = ReadAll(running.errFile);
    std::filesystem::remove(running.outFile);
    std::filesystem::remove(running.errFile);
    return run;
}

inline Run RunTiptoe(const std::vector<std::string>& args, const Environment& env = {}, int timeoutSeconds = 0) {
    return WaitTiptoe(StartTiptoe(args, env), timeoutSeconds);
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace reliability
