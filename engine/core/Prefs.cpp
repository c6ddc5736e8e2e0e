// The persistent store: one JSON file of integers, replaced atomically on every write.
#include "engine/core/Prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr size_t kMaxFileBytes = 1u << 20;

struct PrefsState {
    bool opened = false;
    std::string folder;  // "" when there is nowhere to save: progress lives in memory
    std::string path;
    std::map<std::string, int, std::less<>> values;
    bool warnedUnwritable = false;
    bool keepFile = false;               // a file that could not be read is never replaced
    std::optional<std::string> damaged;  // a damaged file's bytes, kept beside it before a replace
    Prefs::WriteListener listener = nullptr;
    std::string organisation, application;  // "" until the application names itself
};

PrefsState& State() {
    static PrefsState state;
    return state;
}

// Where the application's pref path lies ($XDG_DATA_HOME/<organisation>/<application> or
// ~/.local/share/..., as SDL placed it for earlier versions), "" while no application is
// named or neither is usable. Never a relative folder: progress must not land wherever the
// game was started from.
std::string DefaultFolder() {
    if (const char* dir = std::getenv("TIPTOE_DATA_DIR"); dir && *dir) return dir;
    const PrefsState& state = State();
    if (state.application.empty()) return "";
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') base = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/') base = std::string(home) + "/.local/share";
    if (base.empty()) return "";
    std::string folder = base + "/" + state.organisation + "/" + state.application;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || ::access(folder.c_str(), W_OK) != 0) return "";
    return folder;
}

// A whole number an int holds: larger ones would come back cut to another value.
bool FitsInt(const Json& value) {
    if (value.is_number_unsigned()) return value.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max());
    if (!value.is_number_integer()) return false;
    int64_t v = value.get<int64_t>();
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// The file's bytes, or nullopt with why: only a regular file of at most kMaxFileBytes is read
// (opened without blocking, so a FIFO cannot hang the game, and never read to the end of a
// device). A missing file is no progress yet: empty bytes and no reason.
std::optional<std::string> ReadBytes(const std::string& path, std::string& why) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::string();  // no file, or no folder yet
        why = std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    std::string text;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "not a regular file";
    } else if (size_t(info.st_size) > kMaxFileBytes) {
        why = "larger than 1 MiB";
    } else {
        text.resize(kMaxFileBytes + 1);
        size_t got = 0;
        while (got < text.size()) {
            ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) why = std::strerror(errno);
            if (n <= 0) break;
            got += size_t(n);
        }
        text.resize(got);
        if (got > kMaxFileBytes) why = "larger than 1 MiB";
    }
    ::close(fd);
    if (!why.empty()) return std::nullopt;
    return text;
}

// What is wrong with the file, in words that never repeat its bytes.
void ReadFile(PrefsState& state) {
    state.values.clear();
    state.keepFile = false;
    state.damaged.reset();
    if (state.path.empty()) return;
    std::string why;
    std::optional<std::string> bytes = ReadBytes(state.path, why);
    if (!bytes) {
        state.keepFile = true;
        Log::Warning("cannot read saved progress in " + state.path + " (" + why +
                     "); playing on with progress in memory, the file is left as it is");
        return;
    }
    std::error_code ignored;
    if (bytes->empty() && !std::filesystem::exists(state.path, ignored)) return;  // no file yet: nothing saved
    Json data = Json::parse(*bytes, nullptr, false);
    std::string problem;
    if (data.is_discarded()) problem = "not valid JSON";
    else if (!data.is_object()) problem = "not an object of whole numbers";
    if (!problem.empty()) {
        state.damaged = std::move(*bytes);
        Log::Warning("saved progress in " + state.path + " is damaged (" + problem + "); starting with none");
        return;
    }
    std::string dropped;
    for (auto& [key, value] : data.items()) {
        if (FitsInt(value)) {
            state.values[key] = value.get<int>();
            continue;
        }
        if (dropped.size() < 200) dropped += std::string(dropped.empty() ? "" : ", ") + "\"" + Shorten(key, 40) + "\"";
    }
    if (!dropped.empty()) {
        state.damaged = std::move(*bytes);
        Log::Warning("saved progress in " + state.path + " is damaged: dropped " + dropped +
                     " (not a whole number in range), kept the rest");
    }
}

void EnsureOpen() {
    if (!State().opened) Prefs::Open();
}

// In the browser the folder is a mount in memory: the page copies it to persistent storage in
// one transaction, so a visit that closes mid-save keeps the old or the new file.
void PersistFolder() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (Module.tiptoePersist) Module.tiptoePersist();
    });
#endif
}

bool FsyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

void Prefs::SetAppName(std::string organisation, std::string application) {
    State().organisation = std::move(organisation);
    State().application = std::move(application);
}

void Prefs::Open(const std::string& folder) {
    auto& state = State();
    state.opened = true;
    state.folder = folder.empty() ? DefaultFolder() : folder;
    state.path = state.folder.empty() ? "" : state.folder + "/prefs.json";
    state.warnedUnwritable = false;
    if (state.folder.empty()) {
        Log::Warning(
            "progress cannot be saved (no usable data folder: set XDG_DATA_HOME or HOME); "
            "playing on with progress in memory");
    }
    ReadFile(state);
}

const std::string& Prefs::filePath() {
    EnsureOpen();
    return State().path;
}

int Prefs::GetInt(std::string_view key, int fallback) {
    EnsureOpen();
    auto& values = State().values;
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

bool Prefs::HasKey(std::string_view key) {
    EnsureOpen();
    return State().values.count(key) > 0;
}

void Prefs::SetInt(std::string_view key, int value) {
    EnsureOpen();
    auto& state = State();
    state.values[std::string(key)] = value;
    if (state.folder.empty() || state.keepFile) return;  // said so when opened
    Json data = Json::object();
    for (auto& [k, v] : state.values) data[k] = v;
    std::error_code ignored;
    std::filesystem::create_directories(state.folder, ignored);
    if (state.damaged) {
        // The damaged bytes stay beside the new file, for whoever wants them back.
        if (!WriteFileAtomically(state.path + ".damaged", *state.damaged)) {
            state.keepFile = true;
            Log::Warning("cannot keep the damaged progress file beside " + state.path + " (" + std::strerror(errno) +
                         "); playing on with progress in memory, the file is left as it is");
            return;
        }
        state.damaged.reset();
    }
    if (!WriteFileAtomically(state.path, data.dump() + "\n")) {
        if (!state.warnedUnwritable) {
            Log::Warning("cannot save progress in " + state.folder + " (" + std::strerror(errno) +
                         "); playing on without saving");
            state.warnedUnwritable = true;
        }
        return;
    }
    PersistFolder();
    if (state.listener) state.listener(std::string(key), value);
}

void Prefs::DeleteAll() {
    EnsureOpen();
    auto& state = State();
    state.values.clear();
    if (state.path.empty() || state.keepFile) return;
    std::error_code ignored;
    std::filesystem::remove(state.path, ignored);
    PersistFolder();
}

void Prefs::SetWriteListener(WriteListener listener) { State().listener = listener; }

// The old file stays whole until the new one is on disk: write a temporary file beside it
// (its own name for every write, so two games on one folder never share one), flush it,
// rename it over the old one, then flush the folder so the rename itself lasts.
bool Prefs::WriteFileAtomically(const std::string& path, const std::string& contents) {
    std::string pattern = path + ".tmp-XXXXXX";
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const std::string& temp = pattern;
    ::fchmod(fd, 0644);
    size_t written = 0;
    while (written < contents.size()) {
        ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int saved = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            errno = saved;
            return false;
        }
        written += size_t(n);
    }
    if (::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    ::close(fd);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    std::string folder = std::filesystem::path(path).parent_path().string();
    FsyncFolder(folder.empty() ? "." : folder);
    return true;
}

}  // namespace engine
