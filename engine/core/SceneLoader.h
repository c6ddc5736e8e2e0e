// Scene files become objects: every object first, then plain fields, then "@Name"
// references, so a reference may point forward in the file. Prefabs (assets/prefabs/NAME.json)
// give an object's defaults, overridden field by field. Any error throws SceneError naming
// file, object, component and field; nothing is half-built.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/Json.h"
#include "engine/core/Scene.h"

namespace engine {

class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SceneLoader {
public:
    // prefabDir holds NAME.json prefab files.
    explicit SceneLoader(std::string prefabDir) : m_prefabDir(std::move(prefabDir)) {}

    std::unique_ptr<Scene> LoadFile(const std::string& path, int buildIndex) const;
    // file names the source in messages.
    std::unique_ptr<Scene> LoadJson(const Json& data, const std::string& file, int buildIndex) const;
    std::unique_ptr<Scene> LoadText(const std::string& text, const std::string& file, int buildIndex) const;

private:
    std::string m_prefabDir;
};

// Limits far above any real file, so a hostile one fails with a message instead of taking
// the stack or the memory.
constexpr int kMaxJsonDepth = 256;              // arrays and objects inside each other
constexpr size_t kMaxJsonFileBytes = 4u << 20;  // a scene, prefab, scenario, animator or recipe file
constexpr size_t kMaxSceneObjects = 100000;     // after prefabs expand
constexpr int kMaxHierarchyDepth = 256;         // parents above an object
constexpr int kMaxComponentsPerObject = 256;
constexpr int kMaxCollidersPerObject = 64;

// Sound recipes may carry // and /* */ notes for designers; every other file is plain JSON.
enum class JsonComments { Refused, Allowed };

// Reads a JSON file (a regular file of at most kMaxJsonFileBytes); throws SceneError with the
// file and the parser's position.
Json ReadJsonFile(const std::string& path, JsonComments comments = JsonComments::Refused);
// Parses JSON text at most kMaxJsonDepth deep; file names the source in messages.
Json ParseJsonText(const std::string& text, const std::string& file, JsonComments comments = JsonComments::Refused);

}  // namespace engine
