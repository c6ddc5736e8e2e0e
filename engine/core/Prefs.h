// The persistent store: integers by key in the user's data folder, one small JSON file
// written atomically (a temporary file of its own, fsync, rename, fsync of the folder). An
// absent key reads 0. A damaged file keeps its good keys, one warning naming what was
// dropped, and its old bytes go to prefs.json.damaged before the next write replaces it. A
// file that cannot be read (no permission, not a regular file, over 1 MiB) is warned about
// and never replaced; an unwritable folder or no data folder at all keeps values in memory
// with one warning.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace engine {

class Prefs {
public:
    static int GetInt(std::string_view key, int fallback = 0);
    static void SetInt(std::string_view key, int value);
    static bool HasKey(std::string_view key);
    static void DeleteAll();

    // The folder the file lives in; "" uses the folder of the application SetAppName named
    // under XDG_DATA_HOME or HOME (none while no application is named: values stay in memory).
    static void Open(const std::string& folder = "");
    // Whose pref path "" means. The application's saves live there: renaming it loses them.
    static void SetAppName(std::string organisation, std::string application);
    static const std::string& filePath();
    // Called after every write (the trace records it).
    using WriteListener = void (*)(const std::string& key, int value);
    static void SetWriteListener(WriteListener listener);

    // Low level, used by the durability tests.
    static bool WriteFileAtomically(const std::string& path, const std::string& contents);
};

}  // namespace engine
