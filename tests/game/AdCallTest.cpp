// AdCall: caches both kinds when it starts; the buttons write whether one was ready, then show.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ads/Ads.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "fixtures/game/shell/ShellFixture.h"
#include "game/shell/AdCall.h"

namespace {

// Builds a menu scene with a Text and an AdCall wired to it. Tests run one frame first so that
// AdCall starts and asks for its ads, then wait for them to arrive.
class AdCallTest : public shelltest::ShellTest {
protected:
    AdCallTest() {
        message = &scene.CreateObject("Message").AddComponent<engine::Text>();
        ads = &scene.CreateObject("Ads").AddComponent<AdCall>();
        ads->Message = message;
    }
    // Runs the operation by its registered name, so the name itself is tested too. A failed ASSERT
    // here leaves only this helper, and the calling test goes on.
    void Call(const std::string& operation) {
        ASSERT_TRUE(engine::Registry::Get().CallOperation(ads->gameObject(), "AdCall." + operation, ""));
    }
    // Counts 60 frames to the second, so Seconds(2) runs 120; rounding keeps a float product just
    // under a whole number from losing a frame.
    void Seconds(float seconds) { Frames(static_cast<int>(std::lround(seconds * 60.0f))); }

    // The base class, which holds the engine, is built before this initialiser runs, and the scene
    // is ready before the constructor body adds objects to it.
    engine::Scene& scene = engine.StartEmptyScene("StartMenu", 1);
    engine::Text* message = nullptr;
    AdCall* ads = nullptr;
};

TEST_F(AdCallTest, BeforeAnythingIsCachedTheLineSaysFalseAndStillShows) {
    // One frame is enough to start AdCall but too short for an ad to arrive.
    Frames(1);
    Call("ShowInterstial");
    EXPECT_EQ(message->text, "False- Interestial");
    Call("ShowRewardedVideo");
    EXPECT_EQ(message->text, "False-VideoAd");
}

TEST_F(AdCallTest, CachedOnceTheProviderIsReady) {
    Frames(1);
    Seconds(2);
    EXPECT_TRUE(engine::Ads::HasInterstitial());
    EXPECT_TRUE(engine::Ads::HasRewardedVideo());
    Call("ShowRewardedVideo");
    EXPECT_EQ(message->text, "True-VideoAd");
    Call("ShowInterstial");
    EXPECT_EQ(message->text, "True- Interestial");
}

TEST_F(AdCallTest, RewardedVideoCachesAgainBeforeEachShowButInterstitialsDoNot) {
    Frames(1);
    Seconds(2);
    Call("ShowInterstial");
    // This press shows the cached video and also requests another, which the next two seconds give
    // time to arrive. The interstitial shown just before gets no such request.
    Call("ShowRewardedVideo");
    Seconds(2);
    Call("ShowRewardedVideo");
    EXPECT_EQ(message->text, "True-VideoAd") << "the press before asked for the next one";
    Call("ShowInterstial");
    EXPECT_EQ(message->text, "False- Interestial") << "shown once, never asked again";
}

TEST_F(AdCallTest, CachingWaitsOnTheUnscaledClock) {
    // Scaled time stands still from the first frame on, so an ad that is ready two seconds later
    // can only have waited on unscaled time.
    engine::Time::SetTimeScale(0);
    Frames(1);
    Seconds(2);
    Call("ShowInterstial");
    EXPECT_EQ(message->text, "True- Interestial");
}

TEST_F(AdCallTest, WithoutAMessageTextNothingIsShown) {
    // With no Text to write to, the operation reports failure before anything is shown, so the
    // cached interstitial is not used up.
    ads->Message = nullptr;
    Frames(1);
    Seconds(2);
    EXPECT_FALSE(engine::Registry::Get().CallOperation(ads->gameObject(), "AdCall.ShowInterstial", ""));
    EXPECT_TRUE(engine::Ads::HasInterstitial()) << "the ad stays cached";
}

}  // namespace
