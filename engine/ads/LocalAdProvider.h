// The provider for builds without an advertising network: an ad "loads" for a fixed delay
// of unscaled game time (so scenarios repeat exactly), then waits cached. It holds at most
// one ad of each kind; showing consumes it, and nothing loads again until the game asks.
#pragma once

#include <string>

#include "engine/ads/AdOverlay.h"
#include "engine/ads/AdProvider.h"

namespace engine {

struct LocalAdSettings {
    float cacheDelaySeconds = 1.5f;
    float rewardedLockSeconds = 5.0f;      // a rewarded video runs this long before it can be closed
    float interstitialLockSeconds = 0.0f;  // an interstitial closes at once

    // The defaults, with the caching delay from TIPTOE_AD_CACHE_SECONDS when it holds a
    // number of seconds from 0 to 600 (anything else is logged and ignored).
    static LocalAdSettings FromEnvironment();
};

class LocalAdProvider : public AdProvider {
public:
    using Settings = LocalAdSettings;

    explicit LocalAdProvider(Settings chosen = {}) : settings(chosen) {}

    void CacheInterstitial(const std::string& placement) override;
    void CacheRewardedVideo(const std::string& placement) override;
    bool HasInterstitial(const std::string& placement) const override;
    bool HasRewardedVideo(const std::string& placement) const override;
    void ShowInterstitial(const std::string& placement) override;
    void ShowRewardedVideo(const std::string& placement) override;

    Settings settings;

private:
    struct Slot {
        bool requested = false;  // loading, or cached once readyAt has passed
        double readyAt = 0;      // unscaled seconds
    };
    void Cache(Slot& slot);
    bool Ready(const Slot& slot) const;
    void Show(Slot& slot, AdKind kind, float lockSeconds);

    Slot m_interstitial;
    Slot m_rewarded;
};

}  // namespace engine
