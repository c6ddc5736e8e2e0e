// Every procedural UI sprite draws its own shape, inside its rectangle, on a plain ImGui draw list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Sprites.h"
#include "fixtures/ui/SpriteCheck.h"

namespace {

using sprite_check::SpriteCheck;

TEST(SpriteTest, EverySpriteDrawsInsideItsRectangle) {
    SpriteCheck check;
    for (const std::string& name : engine::sprites::Names()) check.ExpectDrawsInside(name);
}

// A sprite that fell through to the plain rectangle would match "": each name must differ from
// it and from every other sprite.
TEST(SpriteTest, EachSpriteDrawsItsOwnShape) {
    SpriteCheck check;
    const std::vector<std::string> names = engine::sprites::Names();
    for (const auto& r : SpriteCheck::kRects) {
        for (size_t i = 0; i < names.size(); ++i) {
            for (size_t j = i + 1; j < names.size(); ++j) {
                SCOPED_TRACE("\"" + names[i] + "\" and \"" + names[j] + "\"");
                EXPECT_FALSE(
                    SpriteCheck::SameDrawing(SpriteCheck::Vertices(names[i], r), SpriteCheck::Vertices(names[j], r)));
            }
        }
    }
}

TEST(SpriteTest, UnknownNameDrawsThePlainRectangle) {
    SpriteCheck check;
    for (const auto& r : SpriteCheck::kRects) {
        EXPECT_TRUE(SpriteCheck::SameDrawing(SpriteCheck::Vertices("no-such-sprite", r), SpriteCheck::Vertices("", r)));
    }
}

}  // namespace
