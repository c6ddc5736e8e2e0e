// The build list (assets/scenes/build.json) and scene switching. A load by name is a
// background request completed at the start of the next frame; the last request wins; a
// name outside the build list is refused with a log line, and no path ever comes from a name.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"

namespace engine {

class SceneManager {
public:
    SceneManager(std::string sceneDir, std::string prefabDir);
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    ~SceneManager();

    // Reads build.json from the scene folder; false (and a log line) when it is unusable.
    bool LoadBuildList();
    void SetBuildList(std::vector<std::string> names) { m_buildList = std::move(names); }
    const std::vector<std::string>& buildList() const { return m_buildList; }
    int BuildIndexOf(std::string_view name) const;  // -1 when absent
    const std::string& sceneDir() const { return m_sceneDir; }
    const std::string& prefabDir() const { return m_prefabDir; }
    const SceneLoader& loader() const { return m_loader; }

    // Game side (static facade over the running engine's manager).
    static void LoadSceneAsync(std::string_view name);
    // Requested loads wait until this many seconds of unscaled time have passed (a beat for
    // the player to see what happened); a later, shorter hold does not cut an earlier one.
    static void HoldActivation(float unscaledSeconds);
    static int activeBuildIndex();
    static std::string activeSceneName();

    // Engine side.
    void RequestLoad(std::string_view name);
    bool hasPendingLoad() const { return m_pending.has_value(); }
    // A pending load is held until unscaled time reaches the hold.
    bool activationHeld() const;
    // Builds the requested scene; on success hands it back to be swapped in, else logs.
    std::unique_ptr<Scene> TakePendingScene();
    // Loads a scene at once (start of the game, scenarios, tests).
    std::unique_ptr<Scene> LoadNow(std::string_view name);

    Scene* active() const { return m_active; }
    void SetActive(Scene* scene) { m_active = scene; }

    using RequestListener = std::function<void(const std::string&)>;
    void SetRequestListener(RequestListener listener) { m_requestListener = std::move(listener); }

    static SceneManager* Current();
    static void SetCurrent(SceneManager* manager);

private:
    std::string m_sceneDir;
    std::string m_prefabDir;
    SceneLoader m_loader;
    std::vector<std::string> m_buildList;
    std::optional<std::string> m_pending;
    double m_holdUntil = 0;  // unscaled time
    Scene* m_active = nullptr;
    RequestListener m_requestListener;
};

// A scene name may name only a file of the scene folder: letters, digits, '_', '-', ' '.
bool IsSafeSceneName(std::string_view name);

}  // namespace engine
