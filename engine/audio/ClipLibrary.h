// The clips of one asset folder, synthesised from their recipes on first use and kept.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace engine {

class ClipLibrary {
public:
    // folder holds NAME.json recipes.
    explicit ClipLibrary(std::string folder) : m_folder(std::move(folder)) {}

    // The clip for a recipe name; null, with one log line, for a refused name, a missing
    // file or a broken recipe. A failure is remembered: the line is not written again.
    const AudioClip* Get(const std::string& name);

    // A plain file name: letters, digits, '_', '-' and '.', no "..", not starting with '.'.
    static bool IsPlainName(std::string_view name);

private:
    const AudioClip* Load(const std::string& name);

    std::string m_folder;
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> m_clips;  // null: failed
};

}  // namespace engine
