// The blit of a source thinner than a texel: the middle of a nine-slice whose borders meet is
// stretched over a taller plate (a counter's plate), and must repeat the texel line it sits on
// instead of leaving the plate see-through there.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/RenderFixture.h"
#include "engine/render/Texture.h"

namespace pellix::engine::testing {
namespace {

TEST_F(RenderFixture, ASourceThinnerThanATexelStretchesTheTexelLineItSitsOn) {
    // 4 x 4: the top two rows red, the bottom two blue, all opaque.
    std::vector<uint8_t> rgba(4 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = &rgba[static_cast<size_t>((y * 4 + x) * 4)];
            p[0] = y < 2 ? 255 : 0;
            p[2] = y < 2 ? 0 : 255;
            p[3] = 255;
        }
    auto tex = Texture::FromPixels(4, 4, rgba.data());
    tex->smooth = false;
    struct Case {
        const char* name;
        float sx, sy, sw, sh;
        Rgba expected;
    };
    const Case cases[] = {
        {"no rows, on the seam of red and blue", 0, 2, 4, 0, {255, 0, 0, 255}},
        {"half a row inside the blue", 0, 3.2f, 4, 0.5f, {0, 0, 255, 255}},
        {"no columns", 2, 0, 0, 4, {255, 0, 0, 255}},  // the top of the column is red
        {"a whole picture", 0, 0, 4, 4, {255, 0, 0, 255}},
    };
    MakeTarget(20, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer->Clear(0, 0, 0, 0);
        renderer->DrawQuad(tex.get(), c.sx, c.sy, c.sw, c.sh, 0, 0, 20, 10, 1, 1, 1, 1);
        pixels = renderer->ReadPixels();
        const Rgba p = At(10, 2);
        EXPECT_EQ(p.r, c.expected.r);
        EXPECT_EQ(p.g, c.expected.g);
        EXPECT_EQ(p.b, c.expected.b);
        EXPECT_EQ(p.a, c.expected.a) << "the quad is drawn";
    }
}

}  // namespace
}  // namespace pellix::engine::testing
