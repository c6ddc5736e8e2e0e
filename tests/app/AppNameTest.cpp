// The saves stay where they have always been: the application's name picks the pref folder
// SDL gave earlier versions, and with no name given the store keeps values in memory.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/AppName.h"
#include "engine/audio/ScopedEnv.h"
#include "engine/core/CoreTestSupport.h"
#include "engine/core/Prefs.h"

namespace {

TEST(AppNameTest, SavesLiveInTheApplicationsPrefFolder) {
    coretest::TempDir home;
    ScopedEnv dataHome("XDG_DATA_HOME", home.path().c_str());
    ScopedEnv noOverride("TIPTOE_DATA_DIR", "");

    engine::Prefs::SetAppName("", "");
    engine::Prefs::Open();
    EXPECT_EQ(engine::Prefs::filePath(), "");

    engine::Prefs::SetAppName(app::kOrganisation, app::kApplication);
    engine::Prefs::Open();
    EXPECT_EQ(std::filesystem::path(engine::Prefs::filePath()),
              std::filesystem::path(home.path()) / "Tiptoe/tiptoe/prefs.json");
    engine::Prefs::SetAppName("", "");
}

}  // namespace
