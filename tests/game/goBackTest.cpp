// goBack and GOTOInit: the back key loads the start menu or the first screen, once per press.
#include <gtest/gtest.h>

#include "fixtures/game/shell/ShellFixture.h"
#include "game/shell/GOTOInit.h"
#include "game/shell/goBack.h"

using shelltest::Names;

namespace {

class goBackTest : public shelltest::ShellTest {};

TEST_F(goBackTest, BackKeyLoadsTheStartMenuOnce) {
    auto& scene = engine.StartEmptyScene("LostScreenLv1", 7);
    scene.CreateObject("Back").AddComponent<goBack>();
    Frames(30);
    EXPECT_TRUE(requested.empty());
    engine::Input::InjectKey("back", true);
    Frames(1);
    EXPECT_EQ(requested, Names{"StartMenu"});
    Frames(5);  // held, not pressed again
    engine::Input::InjectKey("back", false);
    Frames(5);
    EXPECT_EQ(requested, Names{"StartMenu"});
}

TEST_F(goBackTest, GotoInitLoadsTheFirstScreen) {
    auto& scene = engine.StartEmptyScene("LevelSelect", 11);
    scene.CreateObject("Back").AddComponent<GOTOInit>();
    Frames(3);
    EXPECT_TRUE(requested.empty());
    PressBack();
    EXPECT_EQ(requested, Names{"InitialScreen"});
}

}  // namespace
