// Image and Text data: fill kept within 0..1, and names checked as scene data sets them.
#include "engine/ui/Image.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Registry.h"
#include "engine/ui/Sprites.h"
#include "engine/ui/Text.h"

namespace {

using engine::Image;
using engine::Json;

// Tests component data by two routes: directly through the setter, and by name through the
// registry, as scene data would arrive. SetField and GetField look up the type and field and pass
// JSON in or out, so the range and name checks run as part of the field itself. NoRefs fills the
// resolver parameter for fields that refer to no object.
struct NoRefs : engine::RefResolver {
    engine::GameObject* FindObject(std::string_view) override { return nullptr; }
};

// Returns void because ASSERT_NE needs it. A failed lookup leaves only this helper, and the
// calling test goes on. A FieldError from set passes through to the caller.
void SetField(engine::Component& c, const char* type, const char* field, const Json& value) {
    const engine::TypeInfo* info = engine::Registry::Get().Find(type);
    ASSERT_NE(info, nullptr) << type;
    const engine::FieldInfo* f = info->FindField(field);
    ASSERT_NE(f, nullptr) << field;
    NoRefs none;
    f->set(c, value, none);
}

// Expects both lookups to succeed, so it is called with names that SetField has just used.
Json GetField(const engine::Component& c, const char* type, const char* field) {
    return engine::Registry::Get().Find(type)->FindField(field)->get(c);
}

TEST(ImageTest, FillAmountStaysWithinZeroAndOne) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float set;
        float want;
    } cases[] = {
        {"negative", -0.5f, 0},      {"zero", 0, 0},
        {"inside", 0.25f, 0.25f},    {"one", 1, 1},
        {"above one", 1.5f, 1},      {"NaN", std::nanf(""), 0},
        {"minus infinity", -inf, 0}, {"infinity", inf, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        // Starting from 0.5 shows that a bad value is clamped rather than ignored: after -0.5 the
        // result must be 0, not the earlier 0.5.
        image.SetFillAmount(0.5f);
        image.SetFillAmount(c.set);
        EXPECT_FLOAT_EQ(image.fillAmount(), c.want);
    }
}

TEST(ImageTest, FillAmountFieldClampsToo) {
    struct Case {
        const char* name;
        Json set;
        float want;
    } cases[] = {{"negative", -3, 0}, {"inside", 0.75, 0.75f}, {"above one", 7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        SetField(image, "Image", "fillAmount", c.set);
        EXPECT_FLOAT_EQ(image.fillAmount(), c.want);
        // Reading back gives the clamped value, so data of 7 would be written out as 1.
        EXPECT_FLOAT_EQ(GetField(image, "Image", "fillAmount").get<float>(), c.want);
    }
}

TEST(ImageTest, SceneDataNamesAreChecked) {
    // A game's own sprites join the catalogue when it loads.
    engine::sprites::Add("badge", [](ImDrawList&, engine::UiRect, glm::vec4) {});
    struct Case {
        const char* name;
        const char* type;
        const char* field;
        Json value;
        bool accepted;
    } cases[] = {
        {"known sprite", "Image", "sprite", "lock", true},
        {"added sprite", "Image", "sprite", "badge", true},
        {"plain sprite", "Image", "sprite", "", true},
        {"unknown sprite", "Image", "sprite", "smiley", false},
        {"horizontal fill", "Image", "fill", "horizontal", true},
        {"unknown fill", "Image", "fill", "radial", false},
        {"centred text", "Text", "align", "center", true},
        {"unknown align", "Text", "align", "middle", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        engine::Text text;
        // The cast gives both branches the type Component, so target refers to image or text
        // itself and no copy is made.
        engine::Component& target = std::string(c.type) == "Image" ? static_cast<engine::Component&>(image) : text;
        if (c.accepted) {
            EXPECT_NO_THROW(SetField(target, c.type, c.field, c.value));
            EXPECT_EQ(GetField(target, c.type, c.field), c.value);
        } else {
            try {
                SetField(target, c.type, c.field, c.value);
                ADD_FAILURE() << "accepted " << c.value.dump();
            } catch (const engine::FieldError& e) {
                // The message must quote the refused name, such as "smiley", so that whoever wrote
                // the scene data can find it.
                EXPECT_NE(std::string(e.what()).find(c.value.get<std::string>()), std::string::npos) << e.what();
            }
        }
    }
}

}  // namespace
