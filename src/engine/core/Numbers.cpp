/*
 * Parses and prints numbers strictly: malformed or out-of-range text gives nullopt, and floats
 * print in a short form that reads back as the same value. The parsers share the same steps of
 * trimming blanks, dropping a leading plus and requiring the whole remainder to be used. Real
 * numbers have two implementations chosen at build time, which must accept and produce the same
 * things.
 */
#include "engine/core/Numbers.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

namespace pellix::engine {
namespace {

// Narrows the view without copying, so the result is valid only as long as the caller's text.
std::string_view Trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

#ifdef __EMSCRIPTEN__
// The browser build's C++ library has no floating-point from_chars/to_chars: the C library's
// conversions (the "C" locale: the browser build sets no other), held to from_chars' grammar -
// no sign but '-', no hex, no space, the whole text, nothing out of range.
template <typename T>
std::optional<T> ParseReal(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.size() > 512) return std::nullopt;
    const char first = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
    // strtod would also take words such as "inf" and "nan" and skip leading space; a digit or
    // point must therefore come first.
    if (!(first == '.' || (first >= '0' && first <= '9'))) return std::nullopt;
    if (text.find_first_of("xX") != std::string_view::npos) return std::nullopt;
    // strtod needs a terminating zero, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    const double d = std::strtod(copy.c_str(), &end);
    if (errno == ERANGE || end != copy.c_str() + copy.size()) return std::nullopt;
    if (!std::isfinite(d)) return std::nullopt;
    // A double can hold 1e39, but converting it to float would be out of range.
    if (std::is_same_v<T, float> && std::fabs(d) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<T>(d);
}

// The shortest text that reads back as the same float, as to_chars writes it.
std::string ShortestFloat(float value) {
    char buf[64];
    // Nine significant digits are enough for any finite float to survive the round trip; 0.1f
    // already stops at one.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    return buf;
}
#else
template <typename T>
std::optional<T> ParseReal(std::string_view text) {
    text = Trim(text);
    // from_chars does not accept a leading plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    T value{};
    auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // from_chars does read "inf" and "nan", which callers must not receive as numbers.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}
#endif

}  // namespace

std::optional<int32_t> ParseInt(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // Rejects "12abc" because text is left over, and 2147483648 because it does not fit in 32
    // bits.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<float> ParseFloat(std::string_view text) {
    return ParseReal<float>(text);
}
std::optional<double> ParseDouble(std::string_view text) {
    return ParseReal<double>(text);
}

double RoundHalfEvenF(double value) {
    double floor = std::floor(value);
    double diff = value - floor;
    if (diff > 0.5) return floor + 1.0;
    if (diff < 0.5) return floor;
    // An exact half goes to the even neighbour. For -2.5 the floor is -3, whose remainder is -1
    // and not 0, so the result is -2.
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

int64_t RoundHalfEven(double value) {
    // The rounded value must be finite and fit in 64 bits, or the cast is undefined.
    return static_cast<int64_t>(RoundHalfEvenF(value));
}

std::string FormatFloat(float value) {
#ifdef __EMSCRIPTEN__
    return ShortestFloat(value);
#else
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
#endif
}

double FloatForJson(float value) {
    // JSON has no notation for infinity or NaN, so they become 0.
    if (!std::isfinite(value)) return 0.0;
    // Going through the shortest text keeps 0.1f as 0.1; widening it directly would give
    // 0.10000000149011612.
    std::string text = FormatFloat(value);
#ifdef __EMSCRIPTEN__
    return std::strtod(text.c_str(), nullptr);
#else
    double d = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return d;
#endif
}

}  // namespace pellix::engine
