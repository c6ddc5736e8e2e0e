// Short renderings of JSON values for error messages.
#include "engine/core/Json.h"

namespace engine {

std::string Describe(const Json& value) {
    std::string text = value.dump();
    constexpr size_t kMax = 60;
    if (text.size() > kMax) text = text.substr(0, kMax - 3) + "...";
    return text;
}

} // namespace engine
