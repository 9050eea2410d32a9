#pragma once
// A UI label: font family, size (canvas units), colour, alignment in its rectangle, word wrap,
// the rich-text subset of RichText.h, and an optional vertical colour gradient (top colour at
// the top of each line, bottom colour at its bottom). Laid out and rasterised only when its
// text, size, rectangle or the screen scale change; unchanged labels cost one blit per run.
#include <string>

#include "engine/core/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace pellix::engine {

class Text : public Graphic {
public:
    Text();
    ~Text() override;

    std::string text;
    std::string font = "Display";  // family name in the FontLibrary
    float fontSize = 36;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool richText = true;
    bool wordWrap = true;
    float lineSpacing = 1;
    bool gradient = false;
    Color gradientTop = Color::white();
    Color gradientBottom = Color::white();

    void SetText(std::string value) { text = std::move(value); }

    // Width the text takes on one line (the widest of its explicit lines), canvas units.
    float preferredWidth();
    // Height of the text wrapped in the current rectangle's width.
    float preferredHeight();
    // The link id under a canvas point, "" when none.
    std::string FindLink(Vector2 canvasPoint);
    // The same for a screen point (pixels, origin bottom-left) on this text's canvas.
    std::string FindLinkAtScreenPoint(Vector2 screenPoint);

    // The current layout (laid out now if anything changed).
    const TextLayout& layout();

    void Draw(UIDrawContext& ctx, const Affine2D& toCanvas, float alpha) override;

private:
    struct Key {
        std::string text, font;
        float fontSize = 0, ppu = 0, width = 0, height = 0, lineSpacing = 0;
        TextAlignment alignment{};
        bool rich = false, wrap = false;
        bool operator==(const Key&) const = default;
    };
    Key CurrentKey(float ppu) const;
    void EnsureLayout(float ppu);

    Key key_;
    bool valid_ = false;
    TextLayout layout_;
    std::vector<TexturePtr> runTextures_;  // per run, made when first drawn
    float lastPpu_ = 1;
};

}  // namespace pellix::engine
