// Every size of a font file is served by one opened font, switched to the size asked for: what
// it measures and draws at a size must not depend on which sizes were used before, and a file
// is held in memory only while a face reads from it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/resources/Assets.h"

namespace pellix::engine::testing {
namespace {

// The first of the game's font files this machine has (the package falls back to the system's
// font folders).
std::string AnyFont(std::initializer_list<const char*> names) {
    for (const char* n : names) {
        const std::string name = std::string("fonts/") + n;
        if (Assets::Exists(name)) return name;
    }
    return {};
}

struct Drawn {
    int width = 0;
    int ascent = 0, descent = 0, lineSkip = 0;
    int picW = 0, picH = 0;
    std::vector<uint8_t> pixels;
};

Drawn DrawWith(FontLibrary& lib, int family, bool bold, int size, const std::string& text) {
    Drawn d;
    const FontFace* f = lib.Face(family, bold, size);
    if (!f) return d;
    d.width = lib.Measure(*f, text);
    d.ascent = f->ascent;
    d.descent = f->descent;
    d.lineSkip = f->lineSkip;
    if (TexturePtr t = lib.Rasterize(*f, text)) {
        d.picW = t->Width();
        d.picH = t->Height();
        d.pixels.assign(t->Pixels().begin(), t->Pixels().end());
    }
    return d;
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        regular = AnyFont({"Comfortaa-Regular.ttf", "Quicksand-Medium.ttf", "NotoSans-Regular.ttf",
                           "DejaVuSans.ttf"});
        bold = AnyFont({"Comfortaa-Bold.ttf", "Quicksand-Bold.ttf", "NotoSans-Bold.ttf",
                        "DejaVuSans-Bold.ttf"});
        if (regular.empty()) GTEST_SKIP() << "no font file";
    }
    std::string regular, bold;
};

TEST_F(FontTest, ASizeDrawsTheSameWhateverSizesCameBefore) {
    // Sizes out of order and repeated, regular, bold from its file and synthesised bold: each
    // result must equal what a library that only ever opened that one size gives.
    struct Case {
        int size;
        bool bold;
        bool boldFile;
    };
    const Case cases[] = {{30, false, true}, {12, false, true},  {52, true, true},
                          {7, false, true},  {30, true, false},  {12, true, true},
                          {30, false, true}, {52, false, false}, {30, true, true}};
    const std::string text = "Level 12: 3,450 Coins!";
    FontLibrary shared;
    ASSERT_TRUE(shared.AddFamily("WithBold", regular, bold));
    ASSERT_TRUE(shared.AddFamily("NoBold", regular));
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + (c.bold ? " bold" : "") +
                     (c.boldFile ? "" : " (synthesised)"));
        const char* family = c.boldFile ? "WithBold" : "NoBold";
        const Drawn got = DrawWith(shared, shared.FindFamily(family), c.bold, c.size, text);
        FontLibrary fresh;
        ASSERT_TRUE(fresh.AddFamily(family, regular, c.boldFile ? bold : std::string()));
        const Drawn want = DrawWith(fresh, fresh.FindFamily(family), c.bold, c.size, text);
        ASSERT_GT(want.width, 0);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.ascent, want.ascent);
        EXPECT_EQ(got.descent, want.descent);
        EXPECT_EQ(got.lineSkip, want.lineSkip);
        EXPECT_EQ(got.picW, want.picW);
        EXPECT_EQ(got.picH, want.picH);
        EXPECT_TRUE(got.pixels == want.pixels);
    }
}

TEST_F(FontTest, AFileIsHeldOnlyWhileAFaceReadsIt) {
    FontLibrary lib;
    // Added families are checked by opening their files, which are then let go.
    ASSERT_TRUE(lib.AddFamily("A", regular, bold));
    EXPECT_EQ(lib.HeldFileCount(), 0u);
    const int a = lib.FindFamily("A");
    ASSERT_NE(lib.Face(a, false, 20), nullptr);
    EXPECT_EQ(lib.HeldFileCount(), 1u);
    // Another size of the same file reads the same bytes.
    ASSERT_NE(lib.Face(a, false, 33), nullptr);
    EXPECT_EQ(lib.HeldFileCount(), 1u);
    if (!bold.empty()) {
        ASSERT_NE(lib.Face(a, true, 20), nullptr);
        EXPECT_EQ(lib.HeldFileCount(), 2u);
    }
    // Replacing the family closes its fonts; the faces of the new one read again on demand.
    ASSERT_TRUE(lib.AddFamily("A", regular));
    EXPECT_EQ(lib.HeldFileCount(), 0u);
    const FontFace* again = lib.Face(a, false, 20);
    ASSERT_NE(again, nullptr);
    EXPECT_GT(lib.Measure(*again, "Play"), 0);
    EXPECT_EQ(lib.HeldFileCount(), 1u);
}

TEST_F(FontTest, TwoFamiliesOnOneFileKeepEachOthersFaces) {
    // The display and round families are the same file when the display font is missing:
    // replacing one must not close the font the other's faces draw with.
    FontLibrary lib;
    ASSERT_TRUE(lib.AddFamily("Display", regular));
    ASSERT_TRUE(lib.AddFamily("Round", regular));
    const FontFace* round = lib.Face(lib.FindFamily("Round"), false, 24);
    ASSERT_NE(round, nullptr);
    const int before = lib.Measure(*round, "Shop");
    ASSERT_TRUE(lib.AddFamily("Display", regular));
    EXPECT_EQ(lib.Measure(*round, "Shop"), before);
    ASSERT_NE(lib.Rasterize(*round, "Shop"), nullptr);
    EXPECT_EQ(lib.HeldFileCount(), 1u);
}

}  // namespace
}  // namespace pellix::engine::testing
