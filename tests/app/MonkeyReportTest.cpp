// The soak's memory rule compares a scene with itself, so a first visit to a bigger scene is
// never taken for growth and a scene that keeps what it should have freed is.
#include <gtest/gtest.h>

#include "app/Monkey.h"

namespace {

TEST(MonkeyReport, MemoryRuleComparesEachSceneWithItself) {
    struct Case {
        const char* what;
        std::map<std::string, std::vector<long>> samples;
        bool grew;
        const char* scene;
    };
    const Case cases[] = {
        {"a bigger scene seen once", {{"Menu", {40000, 40100}}, {"Level", {90000}}}, false, "Menu"},
        {"a wobble between returns", {{"Level", {90000, 93000, 91000}}}, false, "Level"},
        {"a scene that keeps what it held",
         {{"Menu", {40000, 41000}}, {"Level", {90000, 120000, 150000}}},
         true,
         "Level"},
        {"a small scene doubling", {{"Menu", {20000, 41000}}}, true, "Menu"},
        {"a few KiB on a tiny scene", {{"Menu", {1000, 1800}}}, false, "Menu"},
        {"no scene entered twice", {{"Menu", {40000}}}, false, ""},
    };
    for (const Case& c : cases) {
        app::MonkeyReport report;
        report.liveOnEntryKb = c.samples;
        EXPECT_EQ(report.MemoryGrew(), c.grew) << c.what;
        EXPECT_EQ(report.LargestGrowth().scene, c.scene) << c.what;
        EXPECT_EQ(report.Passed(), !c.grew) << c.what;
    }
}

}  // namespace
