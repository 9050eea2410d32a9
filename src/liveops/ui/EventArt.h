#pragma once
// What the event and tournament screens share: the picture and the text of a reward kind, and
// labels that shrink rather than run out of their box in a long language.
#include <cstdint>
#include <string>
#include <string_view>

namespace pellix::engine {
class ShadowText;
}  // namespace pellix::engine

namespace pellix {

// The picture of a reward kind ("coins", "bonus1" ... "booster2", "unlimitedLives"); the coin for
// any other key (the tournament pays unknown keys as coins).
const char* RewardIcon(std::string_view kind);
// "+200", or for unlimited lives the hours or minutes with their term ("+1h", "+30min").
std::string RewardAmountText(std::string_view kind, int32_t amount);

// One line in `label`'s box: the font shrinks (not below `minSize`) until `text` fits `maxWidth`.
void SetFittedText(engine::ShadowText* label, const std::string& text, float fontSize,
                   float maxWidth, float minSize = 16);

// Wrapped in `label`'s box: the font shrinks (not below `minSize`) until the lines fit its height.
void SetWrappedFittedText(engine::ShadowText* label, const std::string& text, float fontSize,
                          float minSize = 16);

}  // namespace pellix
