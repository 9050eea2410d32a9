/*
 * Lays out a level's JSON by hand: top-level members go one per line in ToJsonValue's order, while
 * each value stays compact on its line.
 */
#include "levelgen/LevelFile.h"

namespace pellix::levelgen {

std::string LevelFileText(const LevelData& level) {
    const nlohmann::ordered_json value = level.ToJsonValue();
    std::string out = "{\n";
    size_t i = 0;
    for (auto it = value.begin(); it != value.end(); ++it, ++i) {
        out += "  \"" + it.key() + "\": " + it.value().dump();
        out += i + 1 < value.size() ? ",\n" : "\n";
    }
    out += "}\n";
    return out;
}

}  // namespace pellix::levelgen
