#pragma once
// The rich-text subset the game's labels use, parsed and laid out in pixels:
//   <b>…</b>  <color=#RRGGBB[AA]>…</color>  <size=N>…</size>  <link="id">…</link>  and '\n'.
// Anything else that looks like a tag is shown as written. Layout wraps words inside a width,
// aligns lines and records where each link was placed, so a touch can be matched to its link.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/render/Font.h"

namespace pellix::engine {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct RichStyle {
    bool bold = false;
    std::optional<Color> color;  // set by <color>; otherwise the label's colour
    float size = 0;              // font size in layout units; 0 = the label's size
    int link = -1;               // index into RichText::links
};

struct RichSpan {
    std::string text;  // UTF-8, no tags; '\n' only as a span of its own
    RichStyle style;
};

struct RichText {
    std::vector<RichSpan> spans;
    std::vector<std::string> links;  // link ids in order of appearance
};

// Parses the markup; never fails (unclosed tags run to the end, stray closers are ignored).
RichText ParseRichText(std::string_view markup);
// The visible characters only, tags removed.
std::string StripRichText(std::string_view markup);

struct TextLayoutParams {
    int family = 0;
    float fontSize = 36;      // in layout units
    float pixelsPerUnit = 1;  // raster pixels per layout unit (the canvas scale)
    float width = 0;          // wrapping width in layout units
    float height = 0;         // box height, for vertical alignment
    bool wrap = true;
    bool richText = true;
    TextAlignment alignment = TextAlignment::UpperLeft;
    float lineSpacing = 1;  // multiplier on the font's line skip
};

// One piece of text in one face and style, placed in layout units relative to the box's
// top-left corner, y growing downwards.
struct PlacedRun {
    const FontFace* face = nullptr;
    std::string text;
    RichStyle style;
    float x = 0, y = 0;  // top-left of the run's picture
    float width = 0, height = 0;
    int line = 0;
};

struct LinkBox {
    int link = -1;
    float x = 0, y = 0, width = 0, height = 0;  // layout units, y down from the box top
};

struct TextLayout {
    std::vector<PlacedRun> runs;
    std::vector<LinkBox> linkBoxes;
    std::vector<std::string> links;
    float contentWidth = 0;   // widest line
    float contentHeight = 0;  // all lines
    int lineCount = 0;
};

TextLayout LayoutText(std::string_view markup, const TextLayoutParams& params,
                      FontLibrary& fonts = FontLibrary::Get());

}  // namespace pellix::engine
