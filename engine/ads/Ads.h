// Advertising: the Ads calls the game makes (cache, ask, show; interstitials and rewarded
// videos, at the default placement), forwarded to the current engine's provider. The
// provider here is LocalAdProvider: no network, a short caching delay on the unscaled
// clock, and a full-screen "Advertisement" overlay built from UI objects of the current
// scene. The game never waits on it and nothing in the game hears back from it.
#pragma once

#include <string>

#include "engine/ads/AdOverlay.h"
#include "engine/ads/AdProvider.h"
#include "engine/ads/AdService.h"
#include "engine/ads/LocalAdProvider.h"

namespace engine {

class Ads {
public:
    static inline const std::string kDefaultPlacement = "DefaultPlacement";

    static void CacheInterstitial(const std::string& placement = kDefaultPlacement);
    static void CacheRewardedVideo(const std::string& placement = kDefaultPlacement);
    // False when no engine runs.
    static bool HasInterstitial(const std::string& placement = kDefaultPlacement);
    static bool HasRewardedVideo(const std::string& placement = kDefaultPlacement);
    static void ShowInterstitial(const std::string& placement = kDefaultPlacement);
    static void ShowRewardedVideo(const std::string& placement = kDefaultPlacement);

    // The current engine's provider, or null when no engine runs.
    static AdProvider* provider();
};

}  // namespace engine
