// The Ads facade: every call goes to the current engine's AdService provider.
#include "engine/ads/Ads.h"

#include "engine/ads/AdService.h"

namespace engine {

// Looks the provider up afresh for each call and forwards to it, so a provider replaced since the
// last call is picked up; with no service, cache and show calls do nothing.
AdProvider* Ads::provider() {
    auto* service = AdService::Current();
    return service ? &service->provider() : nullptr;
}

void Ads::CacheInterstitial(const std::string& placement) {
    if (auto* p = provider()) p->CacheInterstitial(placement);
}

void Ads::CacheRewardedVideo(const std::string& placement) {
    if (auto* p = provider()) p->CacheRewardedVideo(placement);
}

bool Ads::HasInterstitial(const std::string& placement) {
    auto* p = provider();
    // The null test comes first, so a missing service gives the same answer as an ad not yet
    // cached.
    return p && p->HasInterstitial(placement);
}

bool Ads::HasRewardedVideo(const std::string& placement) {
    auto* p = provider();
    return p && p->HasRewardedVideo(placement);
}

void Ads::ShowInterstitial(const std::string& placement) {
    if (auto* p = provider()) p->ShowInterstitial(placement);
}

void Ads::ShowRewardedVideo(const std::string& placement) {
    if (auto* p = provider()) p->ShowRewardedVideo(placement);
}

}  // namespace engine
