// The build list and background scene loads.
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
// Scene switching runs in two halves: RequestLoad only records a listed name, and TakePendingScene
// later builds that scene through LoadNow and hands it, owned, to the caller, for whom SetActive
// is a separate step. TakePendingScene does not look at the hold itself, so activationHeld has to
// be asked first. The static game-side calls go through this non-owning pointer; with no current
// manager they do nothing, or return -1 or an empty name.
SceneManager* g_current = nullptr;
}

bool IsSafeSceneName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                  c == ' ';
        if (!ok) return false;
    }
    return true;
}

SceneManager::SceneManager(std::string sceneDir, std::string prefabDir)
    : m_sceneDir(std::move(sceneDir)), m_prefabDir(std::move(prefabDir)), m_loader(m_prefabDir) {}

SceneManager::~SceneManager() {
    // Only the current manager clears the pointer, so destroying a spare one leaves the running
    // one reachable.
    if (g_current == this) g_current = nullptr;
}

SceneManager* SceneManager::Current() { return g_current; }
void SceneManager::SetCurrent(SceneManager* manager) { g_current = manager; }

bool SceneManager::LoadBuildList() {
    std::string path = m_sceneDir + "/build.json";
    m_buildList.clear();
    try {
        Json data = ReadJsonFile(path);
        // Both {"scenes": [...]} and a bare array are accepted.
        const Json& scenes = data.is_object() && data.contains("scenes") ? data["scenes"] : data;
        if (!scenes.is_array()) throw SceneError(path + ": wanted {\"scenes\": [names]}");
        for (auto& name : scenes) {
            if (!name.is_string() || !IsSafeSceneName(name.get<std::string>())) {
                throw SceneError(path + ": scene names are plain names, found " + Describe(name));
            }
            m_buildList.push_back(name.get<std::string>());
        }
        return true;
    } catch (const SceneError& e) {
        Log::Error(e.what());
        // Names read before the bad entry are dropped too: a failed read leaves an empty list, and
        // requests are refused until a list is set.
        m_buildList.clear();
        return false;
    }
}

int SceneManager::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < m_buildList.size(); ++i) {
        if (m_buildList[i] == name) return int(i);
    }
    return -1;
}

void SceneManager::RequestLoad(std::string_view name) {
    std::string text(name);
    // The listener hears every request, even one refused just below.
    if (m_requestListener) m_requestListener(text);
    if (BuildIndexOf(name) < 0) {
        Log::Error("scene \"" + text + "\" is not in the build list; load refused");
        return;
    }
    m_pending = text;
}

bool SceneManager::activationHeld() const { return Time::unscaledTime() < m_holdUntil; }

std::unique_ptr<Scene> SceneManager::TakePendingScene() {
    if (!m_pending) return nullptr;
    std::string name = *m_pending;
    m_pending.reset();
    // The hold ends with the request it delayed, so it cannot delay the next one.
    m_holdUntil = 0;
    return LoadNow(name);
}

std::unique_ptr<Scene> SceneManager::LoadNow(std::string_view name) {
    std::string text(name);
    int index = BuildIndexOf(name);
    // Checked again because SetBuildList takes names unchecked, and the name becomes part of a
    // path.
    if (index < 0 || !IsSafeSceneName(name)) {
        Log::Error("scene \"" + text + "\" is not in the build list; load refused");
        return nullptr;
    }
    std::string path = m_sceneDir + "/" + text + ".json";
    if (!std::filesystem::exists(path)) {
        Log::Error("scene \"" + text + "\" has no file yet (" + path + "); load refused");
        return nullptr;
    }
    try {
        auto scene = m_loader.LoadFile(path, index);
        // The build list names the scene; the file's own name is only a label.
        scene->SetName(text);
        return scene;
    } catch (const SceneError& e) {
        Log::Error(e.what());
        return nullptr;
    }
}

void SceneManager::LoadSceneAsync(std::string_view name) {
    if (g_current) g_current->RequestLoad(name);
}

void SceneManager::HoldActivation(float unscaledSeconds) {
    if (!g_current) return;
    // With a hold until 12, a call at 10.5 for 1 second gives 11.5, and 12 stands.
    g_current->m_holdUntil = std::max(g_current->m_holdUntil, Time::unscaledTime() + unscaledSeconds);
}

int SceneManager::activeBuildIndex() {
    return g_current && g_current->m_active ? g_current->m_active->buildIndex() : -1;
}

std::string SceneManager::activeSceneName() {
    return g_current && g_current->m_active ? g_current->m_active->name() : std::string();
}

}  // namespace engine
