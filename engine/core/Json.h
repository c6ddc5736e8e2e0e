// The JSON library every data file goes through, and small helpers for its messages.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::json;

// A short rendering of a value for "found ..." in messages: "fast", 3, [1,2], an object.
std::string Describe(const Json& value);
// text cut to at most maxBytes at a character boundary, "..." marking the cut.
std::string Shorten(std::string_view text, size_t maxBytes = 60);

}  // namespace engine
