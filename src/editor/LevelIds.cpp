/*
 * Converts between level numbers and their text forms; both readers share one digits-only parser
 * that refuses signs, spaces and over-long input.
 */
#include "editor/LevelIds.h"

namespace PellixEditor {

namespace {

std::optional<int> Digits(std::string_view text, size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string LevelIntToString(int level) {
    std::string digits = std::to_string(level);
    if (level < 0 || digits.size() >= 5) return digits;
    return std::string(5 - digits.size(), '0') + digits;
}

std::optional<int> LevelNumberOfName(std::string_view name) {
    // Nine digits at most keep the value within a 32-bit int; "00012.x" gives 12, and a name
    // without a dot is read whole.
    const auto number = Digits(name.substr(0, name.find('.')), 9);
    if (!number || *number < 1) return std::nullopt;
    return number;
}

std::optional<int> ParseUploadId(std::string_view id) {
    // An empty id answers 0, while a written "0" is refused below.
    if (id.empty()) return 0;
    const auto number = Digits(id, 5);
    if (!number || *number < 1) return std::nullopt;
    return number;
}

}  // namespace PellixEditor
