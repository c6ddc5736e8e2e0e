// What an advertising SDK offers the game: cache, ask and show, for interstitials and
// rewarded videos. A phone build drops a real SDK in behind this; the desktop build uses
// LocalAdProvider.
#pragma once

#include <string>

namespace engine {

class AdProvider {
public:
    virtual ~AdProvider() = default;

    virtual void CacheInterstitial(const std::string& placement) = 0;
    virtual void CacheRewardedVideo(const std::string& placement) = 0;
    virtual bool HasInterstitial(const std::string& placement) const = 0;
    virtual bool HasRewardedVideo(const std::string& placement) const = 0;
    // Never waits: an ad that is not ready is the provider's concern, not the game's.
    virtual void ShowInterstitial(const std::string& placement) = 0;
    virtual void ShowRewardedVideo(const std::string& placement) = 0;
};

}  // namespace engine
