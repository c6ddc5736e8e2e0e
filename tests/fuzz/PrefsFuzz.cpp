// The saved-progress file from the fuzzer: whatever it holds, reading never fails, and the
// next write leaves a file that reads back the value written.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace {

// One folder for the whole run, removed when the fuzzer exits.
struct Folder {
    std::string path =
        (std::filesystem::temp_directory_path() / ("tiptoe-fuzz-prefs-" + std::to_string(::getpid()))).string();
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetPrintLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Folder scratch;
    const std::string& folder = scratch.path;
    {
        std::ofstream out(folder + "/prefs.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    engine::Prefs::Open(folder);
    int level = engine::Prefs::GetInt("Level");
    int next = level >= 0 && level < 1000000 ? level + 1 : 0;
    engine::Prefs::SetInt("Level", next);
    engine::Prefs::SetInt("Sound", engine::Prefs::GetInt("Sound", 1));
    engine::Prefs::Open(folder);
    if (engine::Prefs::GetInt("Level") != next) __builtin_trap();
    return 0;
}
