// Every procedural UI sprite draws something, inside its rectangle, on a plain ImGui draw list.
#include <gtest/gtest.h>

#include "engine/ui/Sprites.h"
#include "fixtures/ui/SpriteCheck.h"

namespace {

TEST(SpriteTest, EverySpriteDrawsInsideItsRectangle) {
    sprite_check::SpriteCheck check;
    for (const std::string& name : engine::sprites::Names()) check.ExpectDrawsInside(name);
}

}  // namespace
