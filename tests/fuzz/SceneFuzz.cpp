// Scene files from the fuzzer: the loader either builds a scene or throws one SceneError;
// anything else (another exception, a sanitizer report) is a fault. Prefabs come from a
// small folder beside this file, so prefab merging and prefab children run too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"

namespace {

bool HasSlashInName(const engine::GameObject& object) {
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        if (o->name.find('/') != std::string::npos) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetPrintLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const engine::SceneLoader loader(TIPTOE_FUZZ_DIR "/prefabs");
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto scene = loader.LoadText(text, "fuzz.json", 0);
        // Every object a loaded scene holds is reachable by its path (a name holding '/' reads
        // as a path itself, so those are left out).
        for (auto* object : scene->HierarchyOrder()) {
            if (HasSlashInName(*object)) continue;
            if (!scene->Find(object->path())) __builtin_trap();
        }
    } catch (const engine::SceneError&) {
    }
    return 0;
}
