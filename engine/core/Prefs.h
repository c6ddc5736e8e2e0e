// The persistent store: integers by key in the user's data folder, one small JSON file
// written atomically (temporary file, fsync, rename, fsync of the folder). An absent key
// reads 0; a damaged file reads as empty with one warning and is replaced on the next write;
// an unwritable folder keeps values in memory with one warning.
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

    // The folder the file lives in; "" uses SDL's pref path for the application SetAppName
    // named, or the working folder while none is named.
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

} // namespace engine
