// Short renderings of JSON values and text for error messages.
#include "engine/core/Json.h"

namespace engine {

std::string Shorten(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    size_t cut = maxBytes > 3 ? maxBytes - 3 : 0;
    // Back off to the start of a character: continuation bytes are 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

std::string Describe(const Json& value) {
    constexpr size_t kMax = 60;
    // A long string is cut before it is rendered, so a huge one is never copied whole.
    if (value.is_string() && value.get_ref<const std::string&>().size() > kMax) {
        return Json(Shorten(value.get_ref<const std::string&>(), kMax))
            .dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    return Shorten(value.dump(-1, ' ', false, Json::error_handler_t::replace), kMax);
}

}  // namespace engine
