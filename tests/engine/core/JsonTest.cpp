// Text in messages is cut short at a character boundary, so a long value never floods a
// message and a cut line is still UTF-8.
#include <gtest/gtest.h>

#include "engine/core/Json.h"

namespace {

bool ValidUtf8(const std::string& text) {
    try {
        (void)engine::Json(text).dump();
        return true;
    } catch (const engine::Json::exception&) {
        return false;
    }
}

TEST(Shorten, CutsAtCharacterBoundaries) {
    const std::string euro = "\u20ac", e = "\u00e9", emoji = "\U0001F600";
    struct Case {
        std::string text;
        size_t max;
        std::string expected;
    };
    const Case cases[] = {
        {"short", 60, "short"},
        {std::string(100, 'a'), 10, "aaaaaaa..."},
        {euro + euro + euro + euro, 8, euro + "..."},  // a cut at byte 5 backs off to 3
        {"a" + e + e + e + e, 7, "a" + e + "..."},
        {emoji + emoji + emoji, 10, emoji + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string cut = engine::Shorten(c.text, c.max);
        EXPECT_EQ(cut, c.expected);
        EXPECT_LE(cut.size(), c.max);
        EXPECT_TRUE(ValidUtf8(cut));
    }
    for (size_t max = 3; max < 40; ++max)
        EXPECT_TRUE(ValidUtf8(engine::Shorten(
            euro + euro + euro + euro + euro + euro + euro + euro + euro + euro + euro + euro + euro + euro, max)));
}

TEST(Describe, RendersLongValuesShortAndWhole) {
    std::string euros;
    for (int i = 0; i < 100; ++i) euros += "\u20ac";
    // A string far longer than any scene holds, on purpose.
    // NOLINTNEXTLINE(bugprone-string-constructor)
    const engine::Json values[] = {engine::Json(euros), engine::Json(std::string(100000000, 'x')),
                                   engine::Json::array({euros, euros}), engine::Json({{"k", euros}})};
    for (const engine::Json& value : values) {
        std::string text = engine::Describe(value);
        EXPECT_LE(text.size(), 64u) << text;
        EXPECT_TRUE(ValidUtf8(text)) << text;
    }
    EXPECT_EQ(engine::Describe(engine::Json("fast")), "\"fast\"");
    EXPECT_EQ(engine::Describe(engine::Json::array({1, 2})), "[1,2]");
}

}  // namespace
