// The overlay a shown ad puts up: locked close button, countdown, and nothing left after close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ads/Ads.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

using engine::AdOverlay;
using engine::Ads;

namespace {

// A fixture owns an engine with an empty scene, and the tests drive it through the static Ads
// calls and by running frames. An ad has to be cached and waited for before it can be shown. Tests
// then press the close button and look up the overlay's objects by name, running a frame after a
// press so that removal has taken effect.
constexpr float kFrame = 1.0f / 60.0f;
const char* const kOverlayObjects[] = {"AdOverlay", "AdBackdrop",  "AdPanel",      "AdTitle",
                                       "AdBody",    "AdCountdown", "AdCloseButton"};

class AdOverlayTest : public ::testing::Test {
protected:
    // The time scale is static and outlives the engine, so a paused test would otherwise slow down
    // the next one.
    ~AdOverlayTest() override { engine::Time::SetTimeScale(1); }

    void RunSeconds(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) engine.RunFrame(kFrame);
    }
    // Caches both kinds and waits for them.
    void CacheBoth() {
        Ads::CacheInterstitial();
        Ads::CacheRewardedVideo();
        // Slightly longer than the default caching delay of 1.5 seconds.
        RunSeconds(1.6f);
    }
    engine::GameObject* Find(const char* name) const { return engine.scene()->Find(name); }
    // False means either that there is no button or that the press was refused.
    bool PressClose() {
        engine::GameObject* close = Find(AdOverlay::kCloseButtonName);
        return close && engine::UiSystem::PressButton(*close);
    }
    std::string Countdown() const { return Find("AdCountdown")->GetComponent<engine::Text>()->text; }
    int OverlayObjectsLeft() const {
        int n = 0;
        for (auto* name : kOverlayObjects) n += Find(name) ? 1 : 0;
        return n;
    }

    engine::Engine engine;
    // Declared after engine, because members are initialised in that order. The helpers ask
    // engine.scene() instead, as a test may start another scene.
    engine::Scene& scene = engine.StartEmptyScene();
};

}  // namespace

TEST_F(AdOverlayTest, FullScreenAdvertisementOverEverything) {
    CacheBoth();
    Ads::ShowInterstitial();
    ASSERT_EQ(OverlayObjectsLeft(), static_cast<int>(std::size(kOverlayObjects)));
    EXPECT_EQ(Find("AdTitle")->GetComponent<engine::Text>()->text, "Advertisement");
    EXPECT_GE(Find("AdOverlay")->GetComponent<engine::Canvas>()->sortOrder, AdOverlay::kSortOrder);
}

TEST_F(AdOverlayTest, RewardedVideoCannotBeClosedForFiveSecondsEvenPaused) {
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale == 0 ? "paused" : "running");
        engine.StartEmptyScene();
        CacheBoth();
        engine::Time::SetTimeScale(scale);
        Ads::ShowRewardedVideo();
        EXPECT_FALSE(PressClose());
        EXPECT_EQ(Countdown(), "Close in 5");
        // Half a second of the five is left, and the countdown rounds it up to 1.
        RunSeconds(4.5f);
        EXPECT_EQ(Countdown(), "Close in 1");
        EXPECT_FALSE(PressClose());
        // Calling the operation directly is refused too.
        Find(AdOverlay::kRootName)->GetComponent<AdOverlay>()->Close();
        // A close that had wrongly been accepted would show after this frame.
        engine.RunFrame(kFrame);
        EXPECT_EQ(OverlayObjectsLeft(), static_cast<int>(std::size(kOverlayObjects)));

        // 4.5 + 0.6 seconds passes the five-second lock.
        RunSeconds(0.6f);
        EXPECT_EQ(Countdown(), "");
        EXPECT_TRUE(PressClose());
        engine.RunFrame(kFrame);
        EXPECT_EQ(OverlayObjectsLeft(), 0);
        engine::Time::SetTimeScale(1);
    }
}

TEST_F(AdOverlayTest, InterstitialClosesAtOnceAndLeavesNothing) {
    CacheBoth();
    size_t before = engine.scene()->objects().size();
    Ads::ShowInterstitial();
    EXPECT_TRUE(PressClose());
    engine.RunFrame(kFrame);
    EXPECT_EQ(OverlayObjectsLeft(), 0);
    // The total also catches leftovers that are missing from the list of names.
    EXPECT_EQ(engine.scene()->objects().size(), before);
    EXPECT_FALSE(AdOverlay::Showing(*engine.scene()));

    // The rewarded video cached alongside can be shown next.
    Ads::ShowRewardedVideo();
    EXPECT_TRUE(AdOverlay::Showing(*engine.scene()));
}
