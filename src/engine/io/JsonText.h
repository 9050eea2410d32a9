#pragma once
// The one way into JSON for text that comes from outside the build: files in the data folder,
// stored preference records, server answers. Such text is checked before it is parsed (size,
// binary bytes, UTF-8) and its nesting is limited while it is parsed: a value nested deeper than
// the limit is refused before any of it is built, so nothing later (printing, comparing,
// destroying) can run out of stack on it.
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace pellix::engine {

struct JsonLimits {
    // Arrays and objects inside each other, the outermost one counting as 1.
    int maxDepth = 64;
    size_t maxBytes = size_t{1} << 20;
};

// Why `text` cannot be JSON before parsing it: "empty", "larger than N bytes", "binary data",
// "not UTF-8 text"; empty when it may be.
std::string JsonTextProblem(std::string_view text, const JsonLimits& limits = {});

// Parses outside text. On any problem the result is a discarded value and `error` (when given)
// holds one short reason, e.g. "nested deeper than 64 levels" or "not JSON (syntax error at
// byte 12)". Json is nlohmann::json or nlohmann::ordered_json.
template <class Json = nlohmann::json>
Json ParseJson(std::string_view text, std::string* error = nullptr, const JsonLimits& limits = {});

}  // namespace pellix::engine
