// Recipe files to clips: the name check, the file read and the cache.
#include "engine/audio/ClipLibrary.h"

#include <filesystem>

#include "engine/audio/ClipRecipe.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"

namespace engine {

bool ClipLibrary::IsPlainName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '-' || c == '.';
        if (!plain) return false;
    }
    return true;
}

const AudioClip* ClipLibrary::Get(const std::string& name) {
    if (auto it = m_clips.find(name); it != m_clips.end()) return it->second.get();
    return Load(name);
}

const AudioClip* ClipLibrary::Load(const std::string& name) {
    // Refused names are not cached: each is its own line and the map stays small.
    if (!IsPlainName(name)) {
        Log::Warning("audio: refused clip name \"" + name + "\": a clip is a plain recipe name");
        return nullptr;
    }
    std::string file = m_folder + "/" + name + ".json";
    std::unique_ptr<AudioClip> clip;
    try {
        std::error_code ignored;
        if (!std::filesystem::exists(file, ignored)) throw RecipeError(file + ": no such recipe");
        // Read as a scene file is: a regular file, bounded in size and in nesting.
        Json recipe = ReadJsonFile(file, JsonComments::Allowed);
        clip = std::make_unique<AudioClip>(SynthesiseClip(recipe, file));
        clip->name = name;
    } catch (const SceneError& e) {
        Log::Warning(std::string("audio: ") + e.what());
    } catch (const RecipeError& e) {
        Log::Warning(std::string("audio: ") + e.what());
    }
    auto* result = clip.get();
    m_clips[name] = std::move(clip);
    return result;
}

}  // namespace engine
