// Text registration.
#include "engine/ui/Text.h"

#include "engine/core/Registry.h"

namespace engine {

// Registers Text for scene data. The text, size and color fields are set directly, while align
// goes through a setter that throws FieldError on an unknown word before the old value is touched.
TIPTOE_REGISTER(Text) {
    registry.Type<Text>("Text")
        .Field("text", &Text::text)
        .Field("size", &Text::size)
        .Field("color", &Text::color)
        .Property<std::string>(
            "align", [](const Text& t) { return t.align; },
            [](Text& t, std::string align) {
                if (!Text::IsAlign(align)) {
                    throw FieldError("wanted \"left\", \"center\" or \"right\", found \"" + align + "\"");
                }
                t.align = std::move(align);
            });
}

}  // namespace engine
