// The persistent store: one JSON file of integers, replaced atomically on every write.
#include "engine/core/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_stdinc.h>

#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct PrefsState {
    bool opened = false;
    std::string folder;
    std::string path;
    std::map<std::string, int, std::less<>> values;
    bool warnedUnwritable = false;
    Prefs::WriteListener listener = nullptr;
    std::string organisation, application;  // "" until the application names itself
};

PrefsState& State() {
    static PrefsState state;
    return state;
}

std::string DefaultFolder() {
    if (const char* dir = std::getenv("TIPTOE_DATA_DIR"); dir && *dir) return dir;
    const PrefsState& state = State();
    if (state.application.empty()) return ".";
    char* pref = SDL_GetPrefPath(state.organisation.c_str(), state.application.c_str());
    if (!pref) return ".";
    std::string folder = pref;
    SDL_free(pref);
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder;
}

// A whole number an int holds: larger ones would come back cut to another value.
bool FitsInt(const Json& value) {
    if (value.is_number_unsigned()) return value.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max());
    if (!value.is_number_integer()) return false;
    int64_t v = value.get<int64_t>();
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

void ReadFile(PrefsState& state) {
    state.values.clear();
    std::ifstream in(state.path);
    if (!in) return;  // no file yet: nothing saved
    std::stringstream text;
    text << in.rdbuf();
    try {
        Json data = Json::parse(text.str());
        if (!data.is_object()) throw std::runtime_error("not an object");
        for (auto& [key, value] : data.items()) {
            if (!FitsInt(value)) throw std::runtime_error("\"" + key + "\" is not a whole number in range");
            state.values[key] = value.get<int>();
        }
    } catch (const std::exception& e) {
        state.values.clear();
        Log::Warning("saved progress in " + state.path + " is damaged (" + e.what() + "); starting with none");
    }
}

void EnsureOpen() {
    if (!State().opened) Prefs::Open();
}

bool FsyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

void Prefs::SetAppName(std::string organisation, std::string application) {
    State().organisation = std::move(organisation);
    State().application = std::move(application);
}

void Prefs::Open(const std::string& folder) {
    auto& state = State();
    state.opened = true;
    state.folder = folder.empty() ? DefaultFolder() : folder;
    state.path = state.folder + "/prefs.json";
    state.warnedUnwritable = false;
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
    Json data = Json::object();
    for (auto& [k, v] : state.values) data[k] = v;
    std::error_code ignored;
    std::filesystem::create_directories(state.folder, ignored);
    if (!WriteFileAtomically(state.path, data.dump() + "\n")) {
        if (!state.warnedUnwritable) {
            Log::Warning("cannot save progress in " + state.folder + " (" + std::strerror(errno) +
                         "); playing on without saving");
            state.warnedUnwritable = true;
        }
        return;
    }
    if (state.listener) state.listener(std::string(key), value);
}

void Prefs::DeleteAll() {
    EnsureOpen();
    State().values.clear();
    std::error_code ignored;
    std::filesystem::remove(State().path, ignored);
}

void Prefs::SetWriteListener(WriteListener listener) { State().listener = listener; }

// The old file stays whole until the new one is on disk: write a temporary file beside it,
// flush it, rename it over the old one, then flush the folder so the rename itself lasts.
bool Prefs::WriteFileAtomically(const std::string& path, const std::string& contents) {
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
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

} // namespace engine
