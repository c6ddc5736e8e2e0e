// The game's own sprites join the catalogue when the game loads and draw inside their rectangle.
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/Sprites.h"
#include "fixtures/ui/SpriteCheck.h"

namespace {

TEST(GameSpritesTest, FacesAndTheKeyAreInTheCatalogue) {
    sprite_check::SpriteCheck check;
    const std::vector<std::string> names = engine::sprites::Names();
    for (const char* name : {"face-player", "face-guard", "key"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1);
        EXPECT_TRUE(engine::Image::IsSprite(name));
        check.ExpectDrawsInside(name);
    }
    EXPECT_FALSE(engine::Image::IsSprite("face-nobody"));
}

}  // namespace
