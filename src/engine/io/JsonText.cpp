#include "engine/io/JsonText.h"

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace pellix::engine {
namespace {

std::string ByteAt(const char* what, unsigned char byte, size_t offset) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s (byte 0x%02X at offset %zu)", what, unsigned(byte), offset);
    return buf;
}

// Length of the well-formed UTF-8 sequence starting at text[i], 0 when it is not one (overlong
// forms, surrogates and code points past U+10FFFF included).
size_t Utf8SequenceAt(std::string_view text, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + n > text.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

}  // namespace

std::string JsonTextProblem(std::string_view text, const JsonLimits& limits) {
    if (text.size() > limits.maxBytes)
        return "larger than " + std::to_string(limits.maxBytes) + " bytes";
    // Control bytes have no place in JSON text (inside strings they are escaped), so one of them
    // marks a binary file, whatever else it holds.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return ByteAt("binary data", c, i);
    }
    bool blank = true;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') blank = false;
        const size_t n = Utf8SequenceAt(text, i);
        if (n == 0) return ByteAt("not UTF-8 text", c, i);
        i += n;
    }
    if (blank) return "empty";
    return {};
}

namespace {

// The deepest nesting of brackets outside strings: the parser's own depth on any text it can
// read, so a text below the limit here never meets the limit while it is parsed.
int BracketDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

template <class Json>
Json ParseJson(std::string_view text, std::string* error, const JsonLimits& limits) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return Json(nlohmann::json::value_t::discarded);
    };
    if (std::string problem = JsonTextProblem(text, limits); !problem.empty())
        return fail(std::move(problem));

    // The parser itself keeps its nesting on the heap; what must not happen is a deep value
    // being built, because copying, printing and comparing values recurse. A container past the
    // limit is dropped at its start, so none of its contents is ever made.
    bool tooDeep = false;
    const int maxDepth = limits.maxDepth;
    typename Json::parser_callback_t limitDepth =
        [&tooDeep, maxDepth](int depth, nlohmann::json::parse_event_t event, Json&) {
            const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                               event == nlohmann::json::parse_event_t::array_start;
            if (!opens || depth < maxDepth) return true;
            tooDeep = true;
            return false;
        };
    Json value;
    try {
        // Watching every value as it is made costs the parser about half its speed: only a
        // text that may nest too deep is parsed that way.
        if (BracketDepth(text) <= maxDepth) {
            value = Json::parse(text, nullptr, /*allow_exceptions=*/true);
        } else {
            value = Json::parse(text, limitDepth, /*allow_exceptions=*/true);
        }
    } catch (const nlohmann::json::parse_error& e) {
        return fail("not JSON (syntax error at byte " + std::to_string(e.byte) + ")");
    } catch (const nlohmann::json::exception& e) {
        // Numbers too large for a double and the like.
        return fail("not JSON (" + std::string(e.what()).substr(0, 120) + ")");
    }
    if (tooDeep) return fail("nested deeper than " + std::to_string(maxDepth) + " levels");
    if (error) error->clear();
    return value;
}

template nlohmann::json ParseJson<nlohmann::json>(std::string_view, std::string*,
                                                  const JsonLimits&);
template nlohmann::ordered_json ParseJson<nlohmann::ordered_json>(std::string_view, std::string*,
                                                                  const JsonLimits&);

}  // namespace pellix::engine
