// PNG reading and writing on libpng: every colour layout arrives as RGBA, broken files give null
// (and, under ASan, leak nothing), and a save replaces its file whole or leaves it alone.
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/PngIO.h"
#include "engine/render/Texture.h"

namespace pellix::engine {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// RGBA of pixel (x, y) of an RGBA32 surface.
std::array<int, 4> At(const SDL_Surface* s, int x, int y) {
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

class PngIOTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("pellix_png_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A 3 × 2 picture with transparent, half-transparent and opaque pixels, as straight RGBA.
    static std::vector<uint8_t> Reference() {
        return {255, 0,  0,  255, 0,   255, 0,   128, 0,   0,   255, 0,
                10,  20, 30, 255, 200, 150, 100, 64,  255, 255, 255, 255};
    }
    // Writes the reference as a good PNG through libpng's own writer (not ours).
    fs::path WriteReference(const std::string& name) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 3;
        image.height = 2;
        image.format = PNG_FORMAT_RGBA;
        const fs::path p = dir / name;
        auto px = Reference();
        EXPECT_TRUE(png_image_write_to_file(&image, p.c_str(), 0, px.data(), 0, nullptr));
        return p;
    }

    fs::path dir;
};

// Files in each layout a PNG writer may choose; all read back as the same straight RGBA.
TEST_F(PngIOTest, ReadsEveryColourLayoutAsRgba) {
    struct Case {
        const char* name;
        png_uint_32 format;
        std::vector<uint8_t> data;  // 2 × 1 pixels in `format`
        std::vector<uint8_t> colormap;
        std::array<std::array<int, 4>, 2> expected;
    };
    const Case cases[] = {
        {"grey", PNG_FORMAT_GRAY, {0, 200}, {}, {{{0, 0, 0, 255}, {200, 200, 200, 255}}}},
        {"grey+alpha",
         PNG_FORMAT_GA,
         {90, 0, 255, 128},
         {},
         {{{90, 90, 90, 0}, {255, 255, 255, 128}}}},
        {"rgb",
         PNG_FORMAT_RGB,
         {1, 2, 3, 250, 251, 252},
         {},
         {{{1, 2, 3, 255}, {250, 251, 252, 255}}}},
        {"palette with transparency",
         PNG_FORMAT_RGBA_COLORMAP,
         {1, 0},
         {10, 20, 30, 255, 40, 50, 60, 100},
         {{{40, 50, 60, 100}, {10, 20, 30, 255}}}},
        {"palette, opaque",
         PNG_FORMAT_RGB_COLORMAP,
         {0, 1},
         {7, 8, 9, 70, 80, 90},
         {{{7, 8, 9, 255}, {70, 80, 90, 255}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 2;
        image.height = 1;
        image.format = c.format;
        image.colormap_entries =
            png_uint_32(c.colormap.size() / PNG_IMAGE_SAMPLE_CHANNELS(c.format));
        const fs::path p = dir / "layout.png";
        ASSERT_TRUE(png_image_write_to_file(&image, p.c_str(), 0, c.data.data(), 0,
                                            c.colormap.empty() ? nullptr : c.colormap.data()))
            << image.message;
        SDL_Surface* s = LoadPng(p.string());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_RGBA32);
        EXPECT_EQ(s->w, 2);
        EXPECT_EQ(s->h, 1);
        EXPECT_EQ(At(s, 0, 0), c.expected[0]);
        EXPECT_EQ(At(s, 1, 0), c.expected[1]);
        SDL_FreeSurface(s);
        // Straight into a texture's pixels, without a surface: the same.
        const std::vector<uint8_t> bytes = ReadBytes(p);
        PixelVector px;
        int w = 0, h = 0;
        ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), "layout.png", px, &w, &h));
        EXPECT_EQ(w, 2);
        EXPECT_EQ(h, 1);
        ASSERT_EQ(px.size(), 8u);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ((std::array<int, 4>{px[i * 4], px[i * 4 + 1], px[i * 4 + 2], px[i * 4 + 3]}),
                      c.expected[size_t(i)]);
    }

    // 16 bits a channel (libpng writes linear data that way) comes down to 8.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 1;
    image.height = 1;
    image.format = PNG_FORMAT_LINEAR_RGB_ALPHA;
    const uint16_t deep[4] = {257 * 10, 65535, 0, 65535};
    const fs::path p = dir / "deep.png";
    ASSERT_TRUE(png_image_write_to_file(&image, p.c_str(), 0, deep, 0, nullptr));
    SDL_Surface* s = LoadPng(p.string());
    ASSERT_TRUE(s);
    EXPECT_EQ(At(s, 0, 0)[1], 255);
    EXPECT_EQ(At(s, 0, 0)[2], 0);
    EXPECT_EQ(At(s, 0, 0)[3], 255);
    SDL_FreeSurface(s);
}

TEST_F(PngIOTest, BadFilesGiveNullWithAReason) {
    const std::vector<uint8_t> good = ReadBytes(WriteReference("good.png"));
    ASSERT_GT(good.size(), 60u);
    SDL_Surface* ok = LoadPng((dir / "good.png").string());
    ASSERT_TRUE(ok);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(At(ok, i % 3, i / 3),
                  (std::array<int, 4>{Reference()[i * 4], Reference()[i * 4 + 1],
                                      Reference()[i * 4 + 2], Reference()[i * 4 + 3]}));
    SDL_FreeSurface(ok);

    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    auto flipped = [&](size_t at) {
        auto b = good;
        b[at] ^= 0x5A;
        return b;
    };
    // IHDR sits at bytes 8..32 (length, type, 13 bytes of data, CRC): a header claiming a
    // 100000-pixel-wide picture, with a correct CRC so only the size limit can refuse it.
    auto huge = good;
    huge[16] = 0x00;
    huge[17] = 0x01;
    huge[18] = 0x86;
    huge[19] = 0xA0;
    const uint32_t crc = Crc32(&huge[12], 17);
    for (int k = 0; k < 4; ++k)
        huge[29 + k] = uint8_t(crc >> (24 - 8 * k));

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}},
        {"signature only", cut(8)},
        {"cut inside the header", cut(20)},
        {"cut inside the pixels", cut(good.size() / 2 + 10)},
        {"no end chunk", cut(good.size() - 12)},
        {"damaged pixel data", flipped(good.size() - 20)},
        {"damaged header", flipped(18)},
        {"too big", huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = dir / "bad.png";
        WriteBytes(p, c.bytes);
        std::string error;
        EXPECT_EQ(LoadPng(p.string(), &error), nullptr);
        EXPECT_FALSE(error.empty());
        PixelVector px(16, 7);  // whatever it held before goes
        int w = -1, h = -1;
        std::string decodeError;
        EXPECT_FALSE(
            DecodePng(c.bytes.data(), c.bytes.size(), "bad.png", px, &w, &h, &decodeError));
        EXPECT_TRUE(px.empty());
        EXPECT_EQ(decodeError, error);
    }
    std::string error;
    EXPECT_EQ(LoadPng((dir / "missing.png").string(), &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(LoadPng(dir.string(), &error), nullptr);  // a folder
}

// The largest single request made through SDL's allocator (where the picture's surface comes
// from) while `run` runs.
template <class Run>
size_t LargestSdlAllocation(Run run) {
    static SDL_malloc_func realMalloc;
    static SDL_calloc_func realCalloc;
    static SDL_realloc_func realRealloc;
    static SDL_free_func realFree;
    static size_t largest;
    SDL_GetMemoryFunctions(&realMalloc, &realCalloc, &realRealloc, &realFree);
    largest = 0;
    SDL_SetMemoryFunctions(
        [](size_t n) {
            largest = std::max(largest, n);
            return realMalloc(n);
        },
        [](size_t k, size_t n) {
            largest = std::max(largest, k * n);
            return realCalloc(k, n);
        },
        [](void* p, size_t n) {
            largest = std::max(largest, n);
            return realRealloc(p, n);
        },
        [](void* p) { realFree(p); });
    run();
    SDL_SetMemoryFunctions(realMalloc, realCalloc, realRealloc, realFree);
    return largest;
}

// A PNG chunk: length, type, data, CRC.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    const uint32_t n = uint32_t(data.size());
    for (int k = 0; k < 4; ++k)
        out.push_back(uint8_t(n >> (24 - 8 * k)));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uint32_t crc = Crc32(&out[start], out.size() - start);
    for (int k = 0; k < 4; ++k)
        out.push_back(uint8_t(crc >> (24 - 8 * k)));
}

// A downloaded picture may promise any size: a header asking for more pixels than the rest of
// the file could inflate to, or for more than any of our pictures needs, is refused before the
// picture is allocated.
TEST_F(PngIOTest, OversizedHeadersAreRefusedBeforeThePictureIsAllocated) {
    struct Case {
        const char* name;
        uint32_t width, height;
        size_t dataBytes;  // pixel data (IDAT) after the header
    };
    const Case cases[] = {
        {"a tiny file claiming 4000 x 4000", 4000, 4000, 64},
        {"a 16384-pixel strip of 900 rows in 4 KB", 16384, 900, 4096},
        // 8192 x 8192 inflates from 300 KB, but is past any picture the game draws.
        {"enough data for 8192 x 8192", 8192, 8192, 300 << 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        std::vector<uint8_t> ihdr;
        for (uint32_t v : {c.width, c.height})
            for (int k = 0; k < 4; ++k)
                ihdr.push_back(uint8_t(v >> (24 - 8 * k)));
        ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, not interlaced
        Chunk(png, "IHDR", ihdr);
        Chunk(png, "IDAT", std::vector<uint8_t>(c.dataBytes, 0));
        Chunk(png, "IEND", {});
        std::string error;
        SDL_Surface* s = nullptr;
        const size_t largest = LargestSdlAllocation(
            [&] { s = LoadPngFromMemory(png.data(), png.size(), "bomb.png", &error); });
        EXPECT_EQ(s, nullptr);
        SDL_FreeSurface(s);
        EXPECT_NE(error.find("too large"), std::string::npos) << error;
        EXPECT_LT(largest, size_t{1} << 20);
        PixelVector px;
        int w = 0, h = 0;
        EXPECT_FALSE(DecodePng(png.data(), png.size(), "bomb.png", px, &w, &h));
        EXPECT_EQ(px.capacity(), 0u);  // refused before the buffer was made
    }
}

// A big picture's pixels get pages of their own, handed back when the texture goes (from the
// heap they would stay with the process); small ones share the heap. Either way the texture
// holds the picture's pixels as they were written.
TEST_F(PngIOTest, BigPicturesPixelsAreMappedOnTheirOwnAndHandedBack) {
    struct Case {
        const char* name;
        int side;
        bool ownMapping;
    };
    const Case cases[] = {{"64 x 64 (16 KiB)", 64, false}, {"256 x 256 (256 KiB)", 256, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> rgba(size_t(c.side) * c.side * 4);
        for (size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = uint8_t(i * 7 + i / 1024);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(c.side);
        image.height = png_uint_32(c.side);
        image.format = PNG_FORMAT_RGBA;
        const fs::path p = dir / "big.png";
        ASSERT_TRUE(png_image_write_to_file(&image, p.c_str(), 0, rgba.data(), 0, nullptr));
        const std::vector<uint8_t> bytes = ReadBytes(p);
        const std::string png(bytes.begin(), bytes.end());

        TexturePtr t = Texture::LoadPngBytes(png, "big.png");
        ASSERT_TRUE(t);
        ASSERT_EQ(t->Width(), c.side);
        ASSERT_EQ(t->Height(), c.side);
        ASSERT_EQ(t->Pixels().size(), rgba.size());
        EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), t->Pixels().begin()));
        EXPECT_FALSE(t->Opaque());

        if (c.ownMapping) {
            void* first = const_cast<uint8_t*>(t->Pixels().data());
            const long page = sysconf(_SC_PAGESIZE);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(first) % uintptr_t(page), 0u);
            EXPECT_EQ(msync(first, size_t(page), MS_ASYNC), 0);  // mapped while held
            t.reset();
            EXPECT_EQ(msync(first, size_t(page), MS_ASYNC), -1);  // and gone with the texture
            EXPECT_EQ(errno, ENOMEM);
        }
    }
}

TEST_F(PngIOTest, SaveReplacesTheFileWholeOrNotAtAll) {
    const fs::path p = dir / "shot.png";
    const fs::path old = WriteReference("shot.png");
    const auto before = ReadBytes(old);

    // A surface in another pixel layout is converted on the way out.
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, 4, 3, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(argb);
    SDL_FillRect(argb, nullptr, SDL_MapRGBA(argb->format, 12, 34, 56, 78));
    ASSERT_TRUE(SavePng(argb, p.string()));
    SDL_Surface* back = LoadPng(p.string());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->w, 4);
    EXPECT_EQ(back->h, 3);
    EXPECT_EQ(At(back, 3, 2), (std::array<int, 4>{12, 34, 56, 78}));
    SDL_FreeSurface(back);

    // Failures: no folder to write into, a folder in the way, nothing to write. The good file
    // stays, and no temporary is left behind.
    WriteReference("keep.png");
    const auto kept = ReadBytes(dir / "keep.png");
    EXPECT_FALSE(SavePng(argb, (dir / "no" / "such" / "folder.png").string()));
    fs::create_directory(dir / "folder.png");
    EXPECT_FALSE(SavePng(argb, (dir / "folder.png").string()));
    EXPECT_TRUE(fs::is_directory(dir / "folder.png"));
    EXPECT_FALSE(SavePng(nullptr, (dir / "keep.png").string()));
    EXPECT_EQ(ReadBytes(dir / "keep.png"), kept);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder.png", "keep.png", "shot.png"}));
    EXPECT_NE(ReadBytes(p), before);
    SDL_FreeSurface(argb);
}

// Where nothing is drawn a picture keeps its size but is never decoded; a file that is no PNG is
// refused either way.
TEST_F(PngIOTest, UndecodedPicturesKeepTheirSizeAndRefuseWhatIsNoPng) {
    SDL_Surface* rgba = SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(rgba);
    SDL_FillRect(rgba, nullptr, SDL_MapRGBA(rgba->format, 200, 100, 50, 255));
    const fs::path p = dir / "sized.png";
    ASSERT_TRUE(SavePng(rgba, p.string()));
    SDL_FreeSurface(rgba);
    const auto bytes = ReadBytes(p);
    const std::string png(bytes.begin(), bytes.end());
    std::string notPng = png;
    notPng[1] = 'X';
    const std::string shortHeader = png.substr(0, 20);

    for (bool decode : {true, false}) {
        Texture::SetDecodePictures(decode);
        auto t = Texture::LoadPngBytes(png, "sized.png");
        ASSERT_TRUE(t) << decode;
        EXPECT_EQ(t->Width(), 5);
        EXPECT_EQ(t->Height(), 3);
        EXPECT_EQ(t->Pixel(4, 2)[0], decode ? 200 : 0);
        EXPECT_EQ(t->Pixels().empty(), !decode);
        EXPECT_EQ(Texture::LoadPngBytes(notPng, "bad.png"), nullptr) << decode;
        EXPECT_EQ(Texture::LoadPngBytes(shortHeader, "short.png"), nullptr) << decode;
    }
    Texture::SetDecodePictures(true);
}

}  // namespace
}  // namespace pellix::engine
