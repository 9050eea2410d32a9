#include "engine/render/PngIO.h"

#include <SDL.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace pellix::engine {
namespace {

// A header claiming a bigger picture is refused before anything is allocated for it; our largest
// art is a few thousand pixels a side.
constexpr png_uint_32 kMaxSide = 16384;
constexpr uint64_t kMaxPixels = uint64_t{4096} * 4096;
// Deflate never expands its input more than about 1032-fold: a header promising more pixel data
// than the rest of the file could inflate to is a truncated file or a decompression bomb, and is
// refused before the picture is allocated.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr size_t kSignatureBytes = 8;

// libpng reports errors by longjmp out of whatever call failed. Everything the error path must
// clean up therefore lives in this plain struct in the caller's frame, never in objects with
// destructors inside the functions that call setjmp: a longjmp would skip those destructors.
struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;            // write: the temporary file
    const png_byte* data = nullptr;  // read: the PNG's bytes (signature already checked)
    size_t size = 0;
    size_t offset = 0;
    SDL_Surface* surface = nullptr;  // read: the picture being filled; write: the RGBA source
    PixelVector* into = nullptr;     // read: filled instead of a surface when set (DecodePng)
    int width = 0, height = 0;       // read: the picture's size once known
    png_bytep* rows = nullptr;       // read: row pointers into `surface` or `into`
    char message[256] = {};
};

void OnPngError(png_structp png, png_const_charp text) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", text ? text : "libpng error");
    png_longjmp(png, 1);
}

// Warnings (odd colour profiles, unknown chunks) do not stop a picture from being usable.
void OnPngWarning(png_structp, png_const_charp) {}

void Fail(PngJob* job, const char* text) {
    std::snprintf(job->message, sizeof job->message, "%s", text);
}

// libpng's reads come from the bytes in memory; running past their end is a truncated file.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (count > job->size - job->offset) png_error(png, "truncated file");
    std::memcpy(out, job->data + job->offset, count);
    job->offset += count;
}

// Decodes the bytes (signature already checked) into a new RGBA32 surface. No C++ object with a
// destructor lives in this frame (see PngJob).
bool DecodeInto(PngJob* job) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    png_set_read_fn(job->png, job, ReadFromMemory);
    png_set_sig_bytes(job->png, kSignatureBytes);
    png_set_user_limits(job->png, kMaxSide, kMaxSide);
    png_read_info(job->png, job->info);

    const png_uint_32 width = png_get_image_width(job->png, job->info);
    const png_uint_32 height = png_get_image_height(job->png, job->info);
    const int colorType = png_get_color_type(job->png, job->info);
    const int bitDepth = png_get_bit_depth(job->png, job->info);
    const bool hasTrns = png_get_valid(job->png, job->info, PNG_INFO_tRNS) != 0;
    // The stored rows, before any expansion, are the least the pixel data inflates to.
    const uint64_t packed = uint64_t(png_get_rowbytes(job->png, job->info)) * height;
    if (uint64_t(width) * height > kMaxPixels) {
        std::snprintf(job->message, sizeof job->message, "picture too large (%u x %u)",
                      unsigned(width), unsigned(height));
        return false;
    }
    if (packed > uint64_t(job->size - job->offset) * kMaxInflateRatio) {
        std::snprintf(job->message, sizeof job->message,
                      "picture too large (%u x %u) for its %zu-byte file", unsigned(width),
                      unsigned(height), job->size);
        return false;
    }
    if (bitDepth == 16) png_set_scale_16(job->png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(job->png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(job->png);
    if (hasTrns) png_set_tRNS_to_alpha(job->png);
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(job->png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTrns)
        png_set_filler(job->png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);
    if (png_get_rowbytes(job->png, job->info) != size_t(width) * 4) {
        Fail(job, "unsupported pixel layout");
        return false;
    }

    job->width = static_cast<int>(width);
    job->height = static_cast<int>(height);
    png_bytep first = nullptr;
    size_t pitch = size_t(width) * 4;
    if (job->into) {
        // At most kMaxPixels (checked above). Pixels come straight into the texture's buffer:
        // no surface to copy them out of and free.
        try {
            job->into->resize(size_t(width) * height * 4);
        } catch (const std::bad_alloc&) {
            Fail(job, "out of memory");
            return false;
        }
        first = job->into->data();
    } else {
        job->surface = SDL_CreateRGBSurfaceWithFormat(
            0, static_cast<int>(width), static_cast<int>(height), 32, SDL_PIXELFORMAT_RGBA32);
        if (!job->surface) {
            Fail(job, SDL_GetError());
            return false;
        }
        first = static_cast<png_bytep>(job->surface->pixels);
        pitch = size_t(job->surface->pitch);
    }
    job->rows = static_cast<png_bytep*>(SDL_malloc(sizeof(png_bytep) * height));
    if (!job->rows) {
        Fail(job, "out of memory");
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y)
        job->rows[y] = first + size_t(y) * pitch;
    png_read_image(job->png, job->rows);
    png_read_end(job->png, nullptr);
    return true;
}

// Encodes job->surface (RGBA32, locked when it must be) into the open file. No C++ object with a
// destructor lives in this frame (see PngJob).
bool EncodeFrom(PngJob* job) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    png_init_io(job->png, job->file);
    const SDL_Surface* s = job->surface;
    png_set_IHDR(job->png, job->info, static_cast<png_uint_32>(s->w),
                 static_cast<png_uint_32>(s->h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(job->png, job->info);
    for (int y = 0; y < s->h; ++y)
        png_write_row(job->png, static_cast<png_const_bytep>(s->pixels) + size_t(y) * s->pitch);
    png_write_end(job->png, nullptr);
    return true;
}

}  // namespace

namespace {
// Reads the bytes into job->surface, or into job->into when that is set.
bool ReadPngBytes(PngJob& job, const void* data, size_t size, const std::string& shownName,
                  std::string* error) {
    bool ok = false;
    job.data = static_cast<const png_byte*>(data);
    job.size = size;
    job.offset = kSignatureBytes;
    if (size < kSignatureBytes || png_sig_cmp(job.data, 0, kSignatureBytes) != 0) {
        Fail(&job, "not a PNG file");
    } else if (!(job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError,
                                                  OnPngWarning)) ||
               !(job.info = png_create_info_struct(job.png))) {
        Fail(&job, "out of memory");
    } else {
        ok = DecodeInto(&job);
    }

    if (job.png) png_destroy_read_struct(&job.png, &job.info, nullptr);
    SDL_free(job.rows);
    job.rows = nullptr;
    if (!ok) {
        SDL_FreeSurface(job.surface);
        job.surface = nullptr;
        if (job.into) PixelVector().swap(*job.into);
        std::fprintf(stderr, "png: cannot read %s: %s\n", shownName.c_str(), job.message);
        if (error) *error = job.message;
    }
    return ok;
}
}  // namespace

SDL_Surface* LoadPngFromMemory(const void* data, size_t size, const std::string& shownName,
                               std::string* error) {
    PngJob job;
    return ReadPngBytes(job, data, size, shownName, error) ? job.surface : nullptr;
}

bool DecodePng(const void* data, size_t size, const std::string& shownName, PixelVector& pixels,
               int* width, int* height, std::string* error) {
    PngJob job;
    job.into = &pixels;
    if (!ReadPngBytes(job, data, size, shownName, error)) return false;
    *width = job.width;
    *height = job.height;
    return true;
}

bool PngHeaderSize(const void* data, size_t size, uint32_t* width, uint32_t* height) {
    // The signature, then the header chunk: its length (13), "IHDR", width and height.
    static constexpr unsigned char kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                                 0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    const auto* b = static_cast<const unsigned char*>(data);
    if (size < 24 || std::memcmp(b, kStart, sizeof kStart) != 0) return false;
    auto big = [](const unsigned char* p) {
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    };
    if (width) *width = big(b + 16);
    if (height) *height = big(b + 20);
    return true;
}

SDL_Surface* LoadPng(const std::string& path, std::string* error) {
    std::vector<png_byte> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    const char* problem = file ? nullptr : std::strerror(errno);
    if (file) {
        png_byte buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        if (std::ferror(file)) problem = "read error";
        std::fclose(file);
    }
    if (problem) {
        std::fprintf(stderr, "png: cannot read %s: %s\n", path.c_str(), problem);
        if (error) *error = problem;
        return nullptr;
    }
    return LoadPngFromMemory(bytes.data(), bytes.size(), path, error);
}

bool SavePng(SDL_Surface* surface, const std::string& path) {
    if (!surface || surface->w <= 0 || surface->h <= 0) {
        std::fprintf(stderr, "png: cannot write %s: empty picture\n", path.c_str());
        return false;
    }
    PngJob job;
    SDL_Surface* converted = nullptr;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        if (!converted) {
            std::fprintf(stderr, "png: cannot write %s: %s\n", path.c_str(), SDL_GetError());
            return false;
        }
    }
    job.surface = converted ? converted : surface;
    const bool locked = SDL_MUSTLOCK(job.surface) && SDL_LockSurface(job.surface) == 0;

    // The process id keeps two writers of the same file from sharing a temporary.
    const std::string temp = path + ".tmp" + std::to_string(static_cast<long>(getpid()));
    bool ok = false;
    job.file = std::fopen(temp.c_str(), "wb");
    const bool tempMade = job.file != nullptr;
    if (!job.file) {
        Fail(&job, std::strerror(errno));
    } else if (!(job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError,
                                                   OnPngWarning)) ||
               !(job.info = png_create_info_struct(job.png))) {
        Fail(&job, "out of memory");
    } else {
        ok = EncodeFrom(&job);
    }

    if (job.png) png_destroy_write_struct(&job.png, &job.info);
    if (job.file) {
        if (ok && (std::fflush(job.file) != 0 || fsync(fileno(job.file)) != 0)) {
            Fail(&job, std::strerror(errno));
            ok = false;
        }
        if (std::fclose(job.file) != 0 && ok) {
            Fail(&job, std::strerror(errno));
            ok = false;
        }
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        Fail(&job, std::strerror(errno));
        ok = false;
    }
    if (!ok) {
        if (tempMade) std::remove(temp.c_str());
        std::fprintf(stderr, "png: cannot write %s: %s\n", path.c_str(), job.message);
    }
    if (locked) SDL_UnlockSurface(job.surface);
    SDL_FreeSurface(converted);
    return ok;
}

}  // namespace pellix::engine
