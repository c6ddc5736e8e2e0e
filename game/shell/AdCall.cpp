// Advertisements at the default placement; the status line is the only feedback.
#include "game/shell/AdCall.h"

#include <string>

#include "engine/ads/Ads.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/Registry.h"

TIPTOE_REGISTER(AdCall) {
    registry.Type<AdCall>("AdCall")
        .Field("Message", &AdCall::Message)
        .Operation("ShowInterstial", &AdCall::ShowInterstial)
        .Operation("ShowRewardedVideo", &AdCall::ShowRewardedVideo);
}

// Shows whether or not one is ready: an ad that is not there is the provider's concern.
void AdCall::ShowInterstial() {
    bool ready = engine::Ads::HasInterstitial();
    engine::Require(Message, "Message").text = std::string(ready ? "True" : "False") + "- Interestial";
    engine::Ads::ShowInterstitial();
}

// Caches the next video before showing, so the next press may find one ready.
void AdCall::ShowRewardedVideo() {
    bool ready = engine::Ads::HasRewardedVideo();
    engine::Require(Message, "Message").text = std::string(ready ? "True" : "False") + "-VideoAd";
    engine::Ads::CacheRewardedVideo();
    engine::Ads::ShowRewardedVideo();
}

void AdCall::Start() {
    engine::Ads::CacheInterstitial();
    engine::Ads::CacheRewardedVideo();
}
