// The local advertising provider through the Ads calls the game makes: caching delay,
// one ad of each kind, showing consumes, and nothing shown without a cached ad.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/ads/Ads.h"
#include "engine/ads/LocalAdProvider.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

using engine::Ads;

namespace {

// The tests call the static Ads facade as the game does, while a fixture supplies the engine, runs
// frames and records log lines. An ad goes from asked for, through loading, to cached, and a show
// uses it up; most checks sit just before or just after one of those changes. Tests that loop over
// both kinds of ad reset the provider or the scene between rounds, so one round's ad or overlay
// cannot affect the next.
constexpr float kFrame = 1.0f / 60.0f;

// One kind of ad, reached through the facade.
struct Kind {
    // Doubles as the wording in the provider's log line, "no interstitial cached", so it cannot be
    // reworded freely.
    const char* name;
    std::function<void()> cache;
    std::function<bool()> has;
    std::function<void()> show;
};

std::vector<Kind> Kinds() {
    return {
        {"interstitial", [] { Ads::CacheInterstitial(); }, [] { return Ads::HasInterstitial(); },
         [] { Ads::ShowInterstitial(); }},
        {"rewarded video", [] { Ads::CacheRewardedVideo(); }, [] { return Ads::HasRewardedVideo(); },
         [] { Ads::ShowRewardedVideo(); }},
    };
}

class LocalAdProviderTest : public ::testing::Test {
protected:
    LocalAdProviderTest() {
        // The members exist by the time this body runs, so lines logged while the engine was being
        // built are not recorded.
        m_logId =
            engine::Log::AddListener([this](engine::LogLevel, const std::string& line) { logged.push_back(line); });
    }
    ~LocalAdProviderTest() override {
        // Members are destroyed in reverse order, logged before engine. The listener has to go
        // first, or a line logged during the engine's teardown would be added to a destroyed
        // vector.
        engine::Log::RemoveListener(m_logId);
        engine::Time::SetTimeScale(1);
    }

    void RunSeconds(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) engine.RunFrame(kFrame);
    }
    bool OverlayShown() const { return engine::AdOverlay::Showing(*engine.scene()); }
    int LinesWith(const std::string& part) const {
        int n = 0;
        for (auto& line : logged) n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    engine::Engine engine;
    engine::Scene& scene = engine.StartEmptyScene();
    std::vector<std::string> logged;

private:
    int m_logId = 0;
};

}  // namespace

TEST_F(LocalAdProviderTest, CachingTakesItsDelayOfUnscaledTime) {
    for (float scale : {1.0f, 0.0f}) {
        for (auto& kind : Kinds()) {
            SCOPED_TRACE(std::string(kind.name) + (scale == 0 ? ", paused" : ""));
            // A new provider starts with nothing cached, so the ad loaded in the previous round is
            // not seen here.
            engine.Find<engine::AdService>()->SetProvider(std::make_unique<engine::LocalAdProvider>());
            engine::Time::SetTimeScale(scale);
            EXPECT_FALSE(kind.has());
            kind.cache();
            EXPECT_FALSE(kind.has());
            // The delay is 1.5 seconds: 1.4 falls short of it, and the further 0.15 makes 1.55.
            // The same figures hold with the time scale at 0.
            RunSeconds(1.4f);
            EXPECT_FALSE(kind.has());
            RunSeconds(0.15f);
            EXPECT_TRUE(kind.has());
        }
    }
}

TEST_F(LocalAdProviderTest, KindsCacheApartAndAskingAgainDoesNotRestartTheLoad) {
    Ads::CacheInterstitial();
    RunSeconds(1.0f);
    Ads::CacheInterstitial();
    // 1.6 seconds have passed since the first request but just 0.6 since the second, so the ad is
    // ready only if the second did not restart the wait.
    RunSeconds(0.6f);
    EXPECT_TRUE(Ads::HasInterstitial());
    EXPECT_FALSE(Ads::HasRewardedVideo());
}

TEST_F(LocalAdProviderTest, ShowConsumesTheCachedAdAndNothingRecaches) {
    for (auto& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        kind.cache();
        RunSeconds(1.6f);
        kind.show();
        EXPECT_TRUE(OverlayShown());
        EXPECT_FALSE(kind.has());
        // Twice the caching delay, enough for an unasked reload to finish and be noticed.
        RunSeconds(3.0f);
        EXPECT_FALSE(kind.has());
        engine.StartEmptyScene();  // the overlay goes with the scene
        EXPECT_FALSE(OverlayShown());
    }
}

TEST_F(LocalAdProviderTest, ShowWithoutACachedAdLogsOneLineAndShowsNothing) {
    for (bool loading : {false, true}) {
        for (auto& kind : Kinds()) {
            SCOPED_TRACE(std::string(kind.name) + (loading ? ", still loading" : ", never asked"));
            engine.Find<engine::AdService>()->SetProvider(std::make_unique<engine::LocalAdProvider>());
            if (loading) kind.cache();
            // Drops lines from the setup, so the count below belongs to the show call alone.
            logged.clear();
            size_t objects = engine.scene()->objects().size();
            kind.show();
            EXPECT_EQ(logged.size(), 1u);
            EXPECT_EQ(LinesWith(std::string("no ") + kind.name + " cached"), 1);
            EXPECT_EQ(engine.scene()->objects().size(), objects);
            // Leaves time for an overlay that appears late, yet far too little for the pending
            // load to finish.
            RunSeconds(0.1f);
            EXPECT_FALSE(OverlayShown());
        }
    }
}

TEST_F(LocalAdProviderTest, SecondShowWhileOneIsUpKeepsItsAd) {
    Ads::CacheInterstitial();
    Ads::CacheRewardedVideo();
    RunSeconds(1.6f);
    Ads::ShowRewardedVideo();
    // Clears the log after the first show, so the line found next comes from the refused one.
    logged.clear();
    Ads::ShowInterstitial();
    EXPECT_EQ(LinesWith("already showing"), 1);
    // The refused show must not use up the ad it could not display.
    EXPECT_TRUE(Ads::HasInterstitial());
    EXPECT_EQ(engine.scene()->FindComponents<engine::AdOverlay>().size(), 1u);
}

TEST_F(LocalAdProviderTest, RewardedButtonPattern) {
    // Ask, cache, show on every press: the first press after the load shows an ad, the
    // next one finds nothing, and a later one finds the ad that press asked for.
    auto press = [] {
        // Read before the other two calls, since showing uses up the ad and would change the
        // answer.
        bool had = Ads::HasRewardedVideo();
        Ads::CacheRewardedVideo();
        Ads::ShowRewardedVideo();
        return had;
    };
    Ads::CacheRewardedVideo();
    RunSeconds(2.0f);
    EXPECT_TRUE(press());
    // Removes the first ad's overlay; otherwise the next press would meet one that is already
    // showing.
    engine.StartEmptyScene();
    // No frame has run since the last press, so the load this press asks for cannot be ready for
    // its own show call.
    EXPECT_FALSE(press());
    EXPECT_FALSE(OverlayShown());
    RunSeconds(1.6f);
    EXPECT_TRUE(press());
    EXPECT_TRUE(OverlayShown());
}

TEST(LocalAdSettings, DelayFromTheEnvironment) {
    struct Case {
        const char* value;
        float seconds;
        bool logged;
    };
    // An empty value counts as not set and gives the default silently. Other unusable values give
    // the default and one log line: "2s" has trailing text, "-1" is negative, and "1e9" and "nan"
    // parse as numbers but are still refused.
    const Case cases[] = {
        {"0.25", 0.25f, false}, {"0", 0.0f, false}, {"", 1.5f, false},   {"soon", 1.5f, true},
        {"-1", 1.5f, true},     {"2s", 1.5f, true}, {"1e9", 1.5f, true}, {"nan", 1.5f, true},
    };
    std::vector<std::string> lines;
    int id = engine::Log::AddListener([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    for (auto& c : cases) {
        SCOPED_TRACE(c.value);
        lines.clear();
        setenv("TIPTOE_AD_CACHE_SECONDS", c.value, 1);
        EXPECT_FLOAT_EQ(engine::LocalAdSettings::FromEnvironment().cacheDelaySeconds, c.seconds);
        EXPECT_EQ(lines.size(), c.logged ? 1u : 0u);
    }
    // The environment belongs to the whole process, so the last value must not reach later tests.
    unsetenv("TIPTOE_AD_CACHE_SECONDS");
    // The listener holds a reference to the local lines, so it must be removed before the function
    // returns.
    engine::Log::RemoveListener(id);
}

// Uses no fixture, so no engine exists: the static calls must cope with a null provider.
TEST(AdsWithoutEngine, AnswersNoAndDoesNothing) {
    Ads::CacheInterstitial();
    EXPECT_FALSE(Ads::HasInterstitial());
    Ads::ShowInterstitial();
    EXPECT_EQ(Ads::provider(), nullptr);
}
