// The frame loop and scene switching.
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Owns the current scene and the subsystems and drives both. RunFrame takes a frame through
// pending loads, Start, fixed steps, Update, routines, rendering and destruction, in that order. A
// new scene comes in through SwapInScene, which tears down the old one, carries the survivors
// across and wakes the rest. The lists of behaviours to call are rebuilt when the scene or its
// structure version changes and reused otherwise. Destroyed objects are queued by id and torn down
// late in the frame.
Engine* g_engine = nullptr;

// Built on first use, so a factory can be added during static initialisation, whatever order the
// source files are initialised in.
std::vector<SubsystemFactory>& Factories() {
    static std::vector<SubsystemFactory> factories;
    return factories;
}

std::string ResolveAssetDir(const EngineOptions& options) {
    if (!options.assetDir.empty()) return options.assetDir;
    // The option wins over the environment; a variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("TIPTOE_ASSETS"); dir && *dir) return dir;
    return TIPTOE_ASSET_DIR;
}

// Runs OnDisable (if active) and OnDestroy (if awoken) for every component of the subtree.
void TearDown(GameObject& object) {
    // Children go first, so a parent's callbacks run after those of its whole subtree.
    for (auto* child : object.children()) TearDown(*child);
    // Read once before this object's OnDisable calls, so a callback that changes the active state
    // does not decide whether later components get theirs.
    bool wasActive = object.activeInHierarchy();
    for (size_t i = 0; i < object.components().size(); ++i) {
        Component& c = *object.components()[i];
        auto* behaviour = c.AsBehaviour();
        if (wasActive && behaviour && behaviour->enabled() && c.awoken()) Component::Invoke(c, Callback::OnDisable);
    }
    // Falls between the two passes: OnDisable runs before the object is marked, OnDestroy after it
    // is marked and its routines have stopped.
    object.MarkDestroyed();
    if (auto* engine = Engine::CurrentOrNull()) engine->routines().StopOwnedBy(object.id());
    for (size_t i = 0; i < object.components().size(); ++i) {
        Component& c = *object.components()[i];
        if (c.awoken()) Component::Invoke(c, Callback::OnDestroy);
    }
}

}  // namespace

bool AddSubsystemFactory(int order, std::function<std::unique_ptr<Subsystem>(Engine&)> create) {
    Factories().push_back({order, std::move(create)});
    return true;
}

Engine::Engine(EngineOptions options)
    : m_options(std::move(options)),
      m_assetDir(ResolveAssetDir(m_options)),
      m_scenes(m_assetDir + "/scenes", m_assetDir + "/prefabs") {
    assert(!g_engine && "one engine at a time");
    // Set this early so that subsystem factories, run below, can already reach the engine through
    // Current().
    g_engine = this;
    SceneManager::SetCurrent(&m_scenes);
    Time::Reset();
    Registry::Get().ResetStatics();
    m_scenes.LoadBuildList();
    auto factories = Factories();
    // Stable, so factories with equal order keep the order they were added in.
    std::stable_sort(factories.begin(), factories.end(), [](auto& a, auto& b) { return a.order < b.order; });
    for (auto& factory : factories) m_subsystems.push_back(factory.create(*this));
}

Engine::~Engine() {
    // The scene ends while the subsystems still exist, since they are told of it through
    // SceneEnding.
    EndScene();
    m_routines.StopAll();
    while (!m_subsystems.empty()) m_subsystems.pop_back();
    if (SceneManager::Current() == &m_scenes) SceneManager::SetCurrent(nullptr);
    // Cleared last, so teardown callbacks and subsystem destructors can still find the engine.
    g_engine = nullptr;
}

Engine& Engine::Current() {
    assert(g_engine);
    return *g_engine;
}

Engine* Engine::CurrentOrNull() { return g_engine; }

template <class Fn>
void Engine::ForEachSubsystem(Fn fn) {
    for (auto& s : m_subsystems) fn(*s);
}

bool Engine::StartScene(std::string_view name) {
    auto next = m_scenes.LoadNow(name);
    // A failed load leaves the current scene running.
    if (!next) return false;
    SwapInScene(std::move(next));
    return true;
}

void Engine::StartScene(std::unique_ptr<Scene> scene) { SwapInScene(std::move(scene)); }

Scene& Engine::StartEmptyScene(std::string name, int buildIndex) {
    SwapInScene(std::make_unique<Scene>(std::move(name), buildIndex));
    return *m_scene;
}

void Engine::EndScene() {
    if (!m_scene) return;
    ForEachSubsystem([&](Subsystem& s) { s.SceneEnding(*m_scene); });
    // Walks a copy, as callbacks may change the hierarchy. Objects that survive scene loads are
    // torn down here too.
    for (GameObject* root : std::vector<GameObject*>(m_scene->HierarchyOrder())) {
        if (!root->parent() && !root->destroyed()) TearDown(*root);
    }
    m_scenes.SetActive(nullptr);
    m_scene.reset();
}

// A surviving object leaves its parent, keeping its world pose, unless it goes along with a
// surviving parent: only it and what hangs under it cross over.
void Engine::LiftSurvivorsToTheRoot() {
    std::vector<GameObject*> lifted;
    for (auto& o : m_scene->objects()) {
        if (!o->survivesSceneLoads() || o->destroyed() || !o->parent()) continue;
        bool carried = false;
        // With survivor A above plain B above survivor C, C is carried by A and stays under B.
        for (const GameObject* p = o->parent(); p && !carried; p = p->parent()) carried = p->survivesSceneLoads();
        if (!carried) lifted.push_back(o.get());
    }
    for (GameObject* o : lifted) o->SetParent(nullptr, true);
}

// The old scene's objects leave (but those that survive loads), the new one's wake.
void Engine::SwapInScene(std::unique_ptr<Scene> next) {
    std::vector<std::unique_ptr<GameObject>> survivors;
    if (m_scene) {
        ForEachSubsystem([&](Subsystem& s) { s.SceneEnding(*m_scene); });
        LiftSurvivorsToTheRoot();
        // Gathered after the lift, so lifted survivors count as roots.
        std::vector<GameObject*> roots;
        for (auto& o : m_scene->objects()) {
            if (!o->parent() && !o->destroyed()) roots.push_back(o.get());
        }
        for (GameObject* root : roots) {
            if (root->survivesSceneLoads()) continue;
            TearDown(*root);
        }
        // Survivors and their children move over whole.
        for (GameObject* root : roots) {
            if (!root->survivesSceneLoads()) continue;
            std::vector<GameObject*> subtree{root};
            // The vector grows while it is walked, which is why this goes by index.
            for (size_t i = 0; i < subtree.size(); ++i) {
                for (auto* c : subtree[i]->children()) subtree.push_back(c);
            }
            for (GameObject* o : subtree) survivors.push_back(m_scene->Release(*o));
        }
        m_scenes.SetActive(nullptr);
        m_scene.reset();
    }
    m_scene = std::move(next);
    // Makes RefreshFrameLists rebuild even when the new scene's structure version equals the old
    // one's.
    ++m_sceneCount;
    m_scenes.SetActive(m_scene.get());
    for (auto& o : survivors) m_scene->Adopt(std::move(o));
    ForEachSubsystem([&](Subsystem& s) { s.SceneStarted(*m_scene); });
    m_scene->SetLive(true);
    // Awake and OnEnable in hierarchy order; survivors are awake already.
    std::vector<GameObject*> order(m_scene->HierarchyOrder());
    for (GameObject* object : order) {
        if (!object->parent() && !object->destroyed()) object->ActivateTree();
    }
    // Awake and OnEnable have run by now; Start waits for StartNewComponents.
    if (m_sceneListener) m_sceneListener(*m_scene);
}

void Engine::ApplyPendingLoad() {
    if (!m_scenes.hasPendingLoad() || m_scenes.activationHeld()) return;
    if (auto next = m_scenes.TakePendingScene()) SwapInScene(std::move(next));
}

void Engine::RefreshFrameLists() {
    if (m_listsScene == m_sceneCount && m_listsVersion == m_scene->structureVersion()) return;
    m_listsScene = m_sceneCount;
    m_listsVersion = m_scene->structureVersion();
    m_order.assign(m_scene->HierarchyOrder().begin(), m_scene->HierarchyOrder().end());
    // Holds indexes into m_order, so the two must be rebuilt together.
    m_unstarted.clear();
    m_fixedUpdates.clear();
    m_updates.clear();
    for (size_t i = 0; i < m_order.size(); ++i) {
        bool waiting = false;
        for (auto& c : m_order[i]->components()) {
            Behaviour* behaviour = c->AsBehaviour();
            if (!behaviour) continue;
            waiting = waiting || !c->m_started;
            if (!c->LeavesEmpty(Callback::FixedUpdate)) m_fixedUpdates.push_back(behaviour);
            if (!c->LeavesEmpty(Callback::Update)) m_updates.push_back(behaviour);
        }
        if (waiting) m_unstarted.push_back(i);
    }
}

void Engine::StartObject(GameObject& object) {
    // By index: a Start may add components to its own object, and they start in this pass.
    for (size_t i = 0; i < object.components().size(); ++i) {
        if (!object.activeInHierarchy()) break;
        Component& c = *object.components()[i];
        auto* behaviour = c.AsBehaviour();
        if (!behaviour || c.m_started || !c.m_awoken || !behaviour->enabled()) continue;
        // Set before the call, so a Start that throws is not run again.
        c.m_started = true;
        Component::Invoke(c, Callback::Start);
    }
}

void Engine::StartNewComponents() {
    if (!m_scene) return;
    RefreshFrameLists();
    const uint64_t version = m_scene->structureVersion();
    size_t k = 0;
    for (; k < m_unstarted.size() && m_scene->structureVersion() == version; ++k) StartObject(*m_order[m_unstarted[k]]);
    // Say objects 1 and 3 of five wait and object 1's Start adds a component: the loop stops with
    // k = 1, and the pass goes on from m_unstarted[0] + 1 = 2.
    if (m_scene->structureVersion() != version) {
        // A Start added objects or components: the rest of this pass visits every object of the
        // order it began with, as the list no longer says which wait.
        for (size_t i = m_unstarted[k - 1] + 1; i < m_order.size(); ++i) StartObject(*m_order[i]);
        return;
    }
    // Objects with a disabled or inactive behaviour still to start stay listed for a later frame.
    std::erase_if(m_unstarted, [&](size_t i) {
        for (auto& c : m_order[i]->components()) {
            if (c->AsBehaviour() && !c->m_started) return false;
        }
        return true;
    });
}

void Engine::RunEach(std::vector<Behaviour*>& list, Callback callback) {
    bool anyEmpty = false;
    for (Behaviour* behaviour : list) {
        const GameObject& object = behaviour->gameObject();
        // Checked at each call, as an earlier callback in this pass may have deactivated or
        // destroyed the object.
        if (!object.activeInHierarchy() || object.destroyed()) continue;
        if (!behaviour->m_started || !behaviour->enabled()) continue;
        Component::Invoke(*behaviour, callback);
        anyEmpty = anyEmpty || behaviour->LeavesEmpty(callback);
    }
    // Pruned after the loop, so the list does not change while it is walked.
    if (anyEmpty) std::erase_if(list, [&](Behaviour* b) { return b->LeavesEmpty(callback); });
}

void Engine::RunPhysicsSteps(int steps) {
    for (int step = 0; step < steps && m_scene; ++step) {
        // Repeated for each step, as the one before may have changed the scene's structure.
        RefreshFrameLists();
        RunEach(m_fixedUpdates, Callback::FixedUpdate);
        ForEachSubsystem([](Subsystem& s) { s.PhysicsStep(); });
    }
}

void Engine::UpdateBehaviours() {
    if (!m_scene) return;
    RefreshFrameLists();
    RunEach(m_updates, Callback::Update);
}

void Engine::QueueDestroy(GameObject& object) { m_destroyQueue.push_back(object.id()); }

void Engine::FlushDestroyed() {
    if (m_destroyQueue.empty() || !m_scene) {
        m_destroyQueue.clear();
        return;
    }
    std::vector<uint64_t> queue;
    // Emptied before the teardowns, so whatever their callbacks queue waits for the next flush.
    queue.swap(m_destroyQueue);
    for (uint64_t id : queue) {
        for (auto& o : m_scene->objects()) {
            if (o->id() == id && !o->destroyed()) {
                TearDown(*o);
                // Stops here because the teardown's callbacks may have changed the list being
                // walked.
                break;
            }
        }
    }
    m_scene->RemoveDestroyed();
}

void Engine::RunFrame(float frameTime) {
    int steps = Time::BeginFrame(frameTime);
    ForEachSubsystem([](Subsystem& s) { s.BeginFrame(); });
    ApplyPendingLoad();
    StartNewComponents();
    RunPhysicsSteps(steps);
    UpdateBehaviours();
    ForEachSubsystem([](Subsystem& s) { s.AfterUpdate(); });
    m_routines.ResumeDue();
    ForEachSubsystem([](Subsystem& s) { s.MoveAndAnimate(); });
    if (!m_options.headless) ForEachSubsystem([](Subsystem& s) { s.Render(); });
    // Comes after rendering, so an object queued during Update is still drawn this frame.
    FlushDestroyed();
    ForEachSubsystem([](Subsystem& s) { s.EndFrame(); });
    Time::EndFrame();
}

void Quit() {
    if (auto* engine = Engine::CurrentOrNull()) engine->RequestQuit();
}

}  // namespace engine
