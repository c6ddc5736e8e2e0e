// Random play for the soak: one action every 0.15 to 0.65 s of game time, drawn from a
// std::mt19937 seeded by the caller, so a seed replays the same session.
#include "app/Monkey.h"

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "app/WorldQueries.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/ui/UiLayout.h"

namespace app {
namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
constexpr glm::vec2 kScreen{1280, 720};
// With kMaxGapFrames, the gap between actions: 9 to 39 frames at 1/60 s are 0.15 to 0.65 s.
constexpr int kMinGapFrames = 9;
constexpr int kMaxGapFrames = 39;
constexpr int kWarmUpFrames = 30;
// Growth of up to 1 MiB is put down to noise, however large a share of a small heap it is.
constexpr long kGrowthFloorKb = 1024;

// Plays one session and writes what it sees into the caller's report. StartGame builds the engine,
// WarmUp visits the scenes, then Play alternates actions and frames. Input is injected, so a press
// or an axis stays on until ReleaseWhatIsDue ends it, frames later.
class Monkey {
public:
    // Options and report are held by reference and must outlive the object. The seed is cut to 32
    // bits, so seeds that differ only above them play the same session.
    Monkey(const Options& options, MonkeyReport& report)
        : m_options(options), m_report(report), m_random(static_cast<uint32_t>(options.monkeySeed.value_or(0))) {}

    void Play() {
        // Seconds to whole frames: 60 s gives 3600. Warm-up frames come on top and are not
        // counted.
        long total = std::lround(m_options.monkeySeconds / kFrameTime);
        if (!StartGame() || !WarmUp()) return;
        long nextAction = Between(kMinGapFrames, kMaxGapFrames);
        for (long frame = 0; frame < total; ++frame) {
            // Checked before the frame's input, so actions do not go to a game that has already
            // quit.
            if (m_engine->quitRequested() && !Restart()) return;
            // Comes before Act, so a press due to end on this frame is lifted before a new one
            // starts.
            ReleaseWhatIsDue(frame);
            if (frame >= nextAction) {
                Act(frame);
                nextAction = frame + Between(kMinGapFrames, kMaxGapFrames);
            }
            m_engine->RunFrame(kFrameTime);
            ++m_report.frames;
        }
        // One return to where play began, so at least one scene is always compared with itself.
        m_engine->StartScene(FirstScene());
    }

private:
    bool StartGame() {
        engine::EngineOptions engineOptions;
        engineOptions.headless = true;
        engineOptions.muted = true;
        engineOptions.assetDir = m_options.assets;
        // The old engine is gone before the new one is built, so two are never alive together and
        // the heap samples hold only one.
        m_engine.reset();
        m_engine = std::make_unique<engine::Engine>(engineOptions);
        // Set before the first StartScene, so that entry is sampled too. Until m_warm is set
        // nothing is recorded, which keeps warm-up visits out of the report.
        m_engine->SetSceneListener([this](engine::Scene& scene) {
            if (!m_warm) return;
            m_report.scenes.insert(scene.name());
            m_report.liveOnEntryKb[scene.name()].push_back(LiveHeapKb());
        });
        engine::Input::Reset();
        engine::Input::SetScreenSize(kScreen);
        // These releases belonged to the session just ended; their frame numbers would otherwise
        // fire into the new one.
        m_heldUntil.reset();
        m_axisUntil.reset();
        std::string first = FirstScene();
        if (first.empty()) {
            m_report.startFailure = "the build list is empty";
            return false;
        }
        if (!m_engine->StartScene(first)) {
            m_report.startFailure = "scene \"" + first + "\" did not load";
            return false;
        }
        return true;
    }

    std::string FirstScene() const {
        if (!m_options.scene.empty() || m_engine->scenes().buildList().empty()) return m_options.scene;
        return m_engine->scenes().buildList().front();
    }

    // Every scene that can load does so once, untouched, and the game starts afresh: what a
    // first visit leaves behind (caches, the allocator's pools) is then in place before the
    // first sample.
    bool WarmUp() {
        // Walks a copy, so the loop does not depend on the engine's list staying unchanged while
        // scenes start.
        for (const std::string& name : std::vector<std::string>(m_engine->scenes().buildList())) {
            // A listed scene without a file is never reached; the game reports it when asked for.
            if (!std::filesystem::exists(m_engine->scenes().sceneDir() + "/" + name + ".json")) continue;
            if (!m_engine->StartScene(name)) continue;
            for (int frame = 0; frame < kWarmUpFrames; ++frame) {
                if (m_engine->quitRequested()) break;
                m_engine->RunFrame(kFrameTime);
            }
        }
        // Progress saved during warm-up is dropped here. Restart does not do this, so a game
        // reopened after a quit keeps its saves.
        engine::Prefs::DeleteAll();
        // Set before StartGame, so the fresh game's first scene gives the first sample.
        m_warm = true;
        return StartGame();
    }

    // The game quit (a Quit button): play on from a fresh start, as a player reopening it would.
    bool Restart() {
        ++m_report.restarts;
        return StartGame();
    }

    // Both ends are included: Between(0, 2) gives 0, 1 or 2.
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_random); }
    // The braces fix the order of the draws, x before y, which a replayed seed relies on.
    glm::vec2 AnyPoint() { return {Uniform(0, kScreen.x - 1), Uniform(0, kScreen.y - 1)}; }

    void Act(long frame) {
        ++m_report.actions;
        // The limits are running totals: 35 in 100 press a button, 30 tap, 12 gesture, 15 push an
        // axis and 8 go back. A roll of 70 passes 35 and 65 and makes a gesture.
        int roll = Between(0, 99);
        if (roll < 35) PressButton();
        else if (roll < 65) TapWorld(frame);
        else if (roll < 77) Gesture();
        else if (roll < 92) Axis(frame);
        else Back();
    }

    void PressButton() {
        std::vector<glm::vec2> centres;
        if (engine::Scene* scene = m_engine->scene()) {
            // Laid out afresh for each press, so the centres match the buttons enabled now. With
            // none, a random point is pressed instead.
            for (auto& element : engine::LayoutUi(*scene, engine::Input::screenSize())) {
                if (element.button && element.button->isActiveAndEnabled()) centres.push_back(element.rect.center());
            }
        }
        glm::vec2 at = centres.empty() ? AnyPoint() : centres[size_t(Between(0, int(centres.size()) - 1))];
        engine::Input::InjectPointer(at, true);
        engine::Input::InjectPointer(at, false);
    }

    // A quick tap, or now and then a press held for a moment. A third of the taps go to the
    // player, so the ones after them walk it about.
    void TapWorld(long frame) {
        // value_or works out its argument even when the player is found, so either way the same
        // draws are used up.
        glm::vec2 at = Between(0, 2) == 0 ? PlayerPoint().value_or(AnyPoint()) : AnyPoint();
        engine::Input::InjectPointer(at, true);
        // Only one hold can be pending, so a tap during it is let go at once. Otherwise one press
        // in four is held, for 6 to 40 frames, about 0.1 to 0.67 s.
        if (m_heldUntil || Between(0, 3) != 0) {
            engine::Input::InjectPointer(at, false);
            return;
        }
        m_heldUntil = frame + Between(6, 40);
        m_heldAt = at;
    }

    // Takes the first active object tagged Player, in hierarchy order, whose position has a screen
    // point. One that has none is passed over, and the search goes on.
    std::optional<glm::vec2> PlayerPoint() {
        engine::Scene* scene = m_engine->scene();
        if (!scene) return std::nullopt;
        for (auto* object : scene->HierarchyOrder()) {
            if (!object->CompareTag("Player") || !object->activeInHierarchy()) continue;
            glm::vec2 at;
            std::string why;
            if (ScreenPointOfWorld(object->transform().position(), at, why)) return at;
        }
        return std::nullopt;
    }

    void Gesture() {
        engine::GestureEvent event;
        // The cast relies on the kinds being numbered 0 to 3. The fields below are filled whatever
        // the kind, so each gesture uses the same number of draws.
        event.kind = static_cast<engine::GestureEvent::Kind>(Between(0, 3));
        event.delta = {Uniform(-300, 300), Uniform(-300, 300)};
        event.degrees = Uniform(-45, 45);
        event.pixels = Uniform(-200, 200);
        engine::Input::InjectGesture(event);
    }

    void Axis(long frame) {
        // Only one axis name is remembered. Without this, going from Horizontal to Vertical would
        // leave Horizontal pushed with nothing left to release it.
        if (m_axisUntil) engine::Input::InjectAxis(m_axisName, 0);
        m_axisName = Between(0, 1) ? "Horizontal" : "Vertical";
        engine::Input::InjectAxis(m_axisName, Uniform(-1, 1));
        // 15 to 90 frames, a quarter of a second to one and a half.
        m_axisUntil = frame + Between(15, 90);
    }

    void Back() {
        engine::Input::InjectKey("escape", true);
        engine::Input::InjectKey("escape", false);
    }

    void ReleaseWhatIsDue(long frame) {
        if (m_heldUntil && frame >= *m_heldUntil) {
            engine::Input::InjectPointer(m_heldAt, false);
            m_heldUntil.reset();
        }
        if (m_axisUntil && frame >= *m_axisUntil) {
            engine::Input::InjectAxis(m_axisName, 0);
            m_axisUntil.reset();
        }
    }

    const Options& m_options;
    MonkeyReport& m_report;
    std::mt19937 m_random;
    std::unique_ptr<engine::Engine> m_engine;
    // The frame on which the pointer is lifted; empty means nothing is held. m_axisUntil works the
    // same way for the axis.
    std::optional<long> m_heldUntil;
    glm::vec2 m_heldAt{0};
    std::optional<long> m_axisUntil;
    std::string m_axisName = "Horizontal";
    bool m_warm = false;
};

std::string ThrowawayFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tiptoe-monkey-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return "";
    return buffer.data();
}

}  // namespace

// The sanitizer runtime's name; weak, so it is null in a build without sanitizers.
// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming)
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

long LiveHeapKb() {
    // A sanitizer build brings its own allocator, so its count is used there; the address is null
    // when the runtime is not linked in.
    if (&__sanitizer_get_current_allocated_bytes) return long(__sanitizer_get_current_allocated_bytes() / 1024);
#ifdef __EMSCRIPTEN__
    struct mallinfo info = mallinfo();  // the browser's libc has only the older form
#else
    struct mallinfo2 info = mallinfo2();
#endif
    // uordblks counts the bytes in use in the arenas, hblkhd those in blocks mapped on their own;
    // large allocations show up only in the second.
    return long((info.uordblks + info.hblkhd) / 1024);
}

// Compares a scene's first and last entry and ignores the peaks between: 5000, 9000, 5600 counts
// as 600. A scene entered once is left out, and an empty name means there was nothing to compare.
// The result can be negative when every scene shrank.
MonkeyReport::Growth MonkeyReport::LargestGrowth() const {
    Growth largest;
    for (auto& [scene, samples] : liveOnEntryKb) {
        if (samples.size() < 2) continue;
        long grown = samples.back() - samples.front();
        if (largest.scene.empty() || grown > largest.lastKb - largest.firstKb)
            largest = {scene, samples.front(), samples.back()};
    }
    return largest;
}

bool MonkeyReport::MemoryGrew() const {
    Growth growth = LargestGrowth();
    long grown = growth.lastKb - growth.firstKb;
    // Growth must pass the floor and also a fifth of the first sample. From 20000 to 23000 KiB is
    // 3000, and 15000 is below 20000, so it passes; from 10000 to 13000 it fails, as 15000 is
    // above 10000.
    return !growth.scene.empty() && grown > kGrowthFloorKb && grown * 5 > growth.firstKb;
}

MonkeyReport PlayMonkey(const Options& options) {
    MonkeyReport report;
    // The soak never touches the player's own saved progress.
    std::string dataDir = options.dataDir.empty() ? ThrowawayFolder() : options.dataDir;
    engine::Prefs::Open(dataDir);
    // Added before play, so faults logged while the first scene starts are counted. It writes to
    // the local report and is removed before the return.
    int listener = engine::Log::AddListener([&report](engine::LogLevel, const std::string& line) {
        // rfind from position 0 tests the start of the line only.
        if (line.rfind("configuration fault:", 0) != 0) return;
        if (report.configurationFaults++ == 0) report.firstFault = line;
    });
    // The temporary dies at the end of this statement and its engine with it, before the listener
    // and the folder are removed.
    Monkey(options, report).Play();
    engine::Log::RemoveListener(listener);
    // Only a folder made here is deleted; one named in the options stays. The error code keeps a
    // failed delete from throwing.
    if (options.dataDir.empty() && !dataDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }
    return report;
}

int RunMonkey(const Options& options) {
    MonkeyReport report = PlayMonkey(options);
    if (!report.startFailure.empty()) {
        std::fprintf(stderr, "monkey: %s\n", report.startFailure.c_str());
        return 1;
    }
    std::string names;
    for (auto& name : report.scenes) names += (names.empty() ? "" : ", ") + name;
    std::printf("monkey seed %lu: %ld frames, %zu scenes visited (%s), %ld actions, %d restarts\n",
                options.monkeySeed.value_or(0), report.frames, report.scenes.size(), names.c_str(), report.actions,
                report.restarts);
    MonkeyReport::Growth growth = report.LargestGrowth();
    // The sum over all scenes, including those entered once, which the growth figure leaves out.
    long entries = 0;
    for (auto& [scene, samples] : report.liveOnEntryKb) entries += long(samples.size());
    std::printf(
        "monkey memory: %ld scene entries; most grown \"%s\": %ld KiB live on its first entry, %ld KiB on its last\n",
        entries, growth.scene.c_str(), growth.firstKb, growth.lastKb);
    if (report.configurationFaults) {
        std::printf("monkey: failed: %d configuration fault lines, the first: %s\n", report.configurationFaults,
                    report.firstFault.c_str());
    }
    if (report.MemoryGrew()) std::printf("monkey: failed: live memory grew between entries to the same scene\n");
    std::fflush(stdout);
    engine::Log::PrintRepeatSummary();
    return report.Passed() ? 0 : 1;
}

}  // namespace app
