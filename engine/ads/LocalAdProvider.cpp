// Caching as a timer per kind; showing as an overlay in the current scene.
#include "engine/ads/LocalAdProvider.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// Imitates an ad network with one slot per kind of ad and the unscaled clock. Cache stamps a slot
// with the time it will be ready, Ready compares that stamp with the clock, and Show empties the
// slot and builds the overlay. Nothing runs in between, so loading needs no update call. Placement
// names are ignored: all placements share the slot of their kind.
LocalAdSettings LocalAdSettings::FromEnvironment() {
    LocalAdSettings settings;
    const char* text = std::getenv("TIPTOE_AD_CACHE_SECONDS");
    if (!text || !*text) return settings;
    char* end = nullptr;
    double seconds = std::strtod(text, &end);
    // The whole text must be a number, so "2s" is refused for what follows the 2. The finite test
    // is needed for "nan", which would pass both range comparisons.
    if (end == text || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > 600) {
        char fallback[32];
        std::snprintf(fallback, sizeof fallback, "%g", settings.cacheDelaySeconds);
        Log::Warning(std::string("ads: TIPTOE_AD_CACHE_SECONDS=\"") + text +
                     "\" is not a number of seconds from 0 to 600; caching takes " + fallback + " s");
        return settings;
    }
    settings.cacheDelaySeconds = static_cast<float>(seconds);
    return settings;
}

void LocalAdProvider::CacheInterstitial(const std::string&) { Cache(m_interstitial); }

void LocalAdProvider::CacheRewardedVideo(const std::string&) { Cache(m_rewarded); }

bool LocalAdProvider::HasInterstitial(const std::string&) const { return Ready(m_interstitial); }

bool LocalAdProvider::HasRewardedVideo(const std::string&) const { return Ready(m_rewarded); }

void LocalAdProvider::ShowInterstitial(const std::string&) {
    Show(m_interstitial, AdKind::Interstitial, settings.interstitialLockSeconds);
}

void LocalAdProvider::ShowRewardedVideo(const std::string&) {
    Show(m_rewarded, AdKind::RewardedVideo, settings.rewardedLockSeconds);
}

void LocalAdProvider::Cache(Slot& slot) {
    // One ad of a kind at a time: asking again while one loads or waits changes nothing.
    if (slot.requested) return;
    slot.requested = true;
    // Fixed at the request: asked at 10.0 with a delay of 1.5, the ad is ready from 11.5, even if
    // the setting changes meanwhile.
    slot.readyAt = Time::unscaledTime() + settings.cacheDelaySeconds;
}

bool LocalAdProvider::Ready(const Slot& slot) const { return slot.requested && Time::unscaledTime() >= slot.readyAt; }

// Each refusal returns before the slot is touched, so an ad that could not be shown can be tried
// again without another load.
void LocalAdProvider::Show(Slot& slot, AdKind kind, float lockSeconds) {
    std::string what = AdOverlay::KindName(kind);
    if (!Ready(slot)) {
        Log::Info("ads: no " + what + " cached; nothing shown");
        return;
    }
    Scene* scene = Engine::CurrentOrNull() ? Engine::Current().scene() : nullptr;
    if (!scene) {
        Log::Info("ads: no scene to show the " + what + " in; it stays cached");
        return;
    }
    if (AdOverlay::Showing(*scene)) {
        Log::Info("ads: an advertisement is already showing; the " + what + " stays cached");
        return;
    }
    // Emptied only once the ad is sure to be shown; from here a new Cache call of this kind is
    // accepted, even while the overlay is up.
    slot = Slot{};
    AdOverlay::Build(*scene, kind, lockSeconds);
}

}  // namespace engine
