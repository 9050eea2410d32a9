/*
 * Cuts a rectangle out of a picture and returns it as RGBA bytes at an exact pixel size and angle.
 * The pixels are flipped and premultiplied into floats, scaled along x and then along y with
 * weights worked out once per axis, turned when the angle calls for it, and finally divided by
 * alpha and rounded to bytes. Scaling comes first, so the turn samples a picture that already has
 * its final size. No state outlives the call.
 */
#include "engine/render/Resample.h"

#include <algorithm>
#include <cmath>

namespace pellix::engine {

namespace {

// One axis of a separable resample: output sample i covers [i·k, (i+1)·k) of the input, k =
// in/out. Shrinking averages the covered input (box); growing interpolates (tent).
struct Tap {
    int first;
    std::vector<float> weights;
};

// Both sizes must be at least 1. Shrinking 3 to 2 gives k = 1.5: output 0 covers 0 to 1.5, so
// inputs 0 and 1 weigh 1 and 0.5, normalised to 2/3 and 1/3. Equal sizes take the growing branch
// with f = 0, which copies the input.
std::vector<Tap> Taps(int in, int out) {
    std::vector<Tap> taps(static_cast<size_t>(out));
    const float k = float(in) / float(out);
    for (int i = 0; i < out; ++i) {
        Tap& t = taps[size_t(i)];
        if (k > 1) {
            const float a = i * k, b = (i + 1) * k;
            t.first = int(std::floor(a));
            // An input that merely touches the end b is left out: b = 3 ends at input 2. The min
            // guards against float rounding carrying b past the last input.
            const int last = std::min(in - 1, int(std::ceil(b)) - 1);
            float sum = 0;
            for (int j = t.first; j <= last; ++j) {
                const float w = std::min(b, float(j + 1)) - std::max(a, float(j));
                t.weights.push_back(std::max(w, 0.0f));
                sum += std::max(w, 0.0f);
            }
            for (float& w : t.weights)
                w /= sum > 0 ? sum : 1;
        } else {
            // Position of the output pixel's centre, counted from input centres. Growing 2 to 4,
            // output 1 lands on 0.25 and mixes inputs 0 and 1 by 0.75 and 0.25.
            const float c = (i + 0.5f) * k - 0.5f;
            const int j0 = int(std::floor(c));
            const float f = c - float(j0);
            t.first = std::clamp(j0, 0, in - 1);
            const int j1 = std::clamp(j0 + 1, 0, in - 1);
            // Beyond the outermost input centre both neighbours clamp to the same pixel, which
            // then takes the full weight.
            if (j1 == t.first) {
                t.weights = {1};
            } else {
                t.weights = {1 - f, f};
            }
        }
    }
    return taps;
}

}  // namespace

std::vector<uint8_t> ResamplePicture(const Texture& src, int sx, int sy, int sw, int sh, int w,
                                     int h, float angleDeg, bool flipX, bool flipY, int& outW,
                                     int& outH) {
    sx = std::clamp(sx, 0, src.Width());
    sy = std::clamp(sy, 0, src.Height());
    sw = std::clamp(sw, 1, src.Width() - sx);
    sh = std::clamp(sh, 1, src.Height() - sy);
    // Taps divides by the output size, so 0 or less becomes 1.
    w = std::max(w, 1);
    h = std::max(h, 1);
    // Premultiplied floats of the source part, flipped as asked.
    std::vector<float> in(size_t(sw) * sh * 4);
    for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < sw; ++x) {
            // Mirroring happens on reading, so a flip applies to the unturned picture and the
            // angle keeps its direction.
            const int ux = flipX ? sw - 1 - x : x, uy = flipY ? sh - 1 - y : y;
            const uint8_t* p = src.Pixel(sx + ux, sy + uy);
            const float a = p[3] / 255.0f;
            float* o = &in[(size_t(y) * sw + x) * 4];
            // Colour stays in 0-255 while alpha is 0-1, so dividing by alpha at the end gives byte
            // values directly.
            o[0] = p[0] * a;
            o[1] = p[1] * a;
            o[2] = p[2] * a;
            o[3] = a;
        }
    }
    // Scale: horizontal pass then vertical pass. Each float buffer goes as soon as the next
    // pass has read it: for a screen-sized picture they are tens of megabytes each.
    const auto tx = Taps(sw, w), ty = Taps(sh, h);
    std::vector<float> mid(size_t(w) * sh * 4, 0.0f);
    for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < w; ++x) {
            const Tap& t = tx[size_t(x)];
            float* o = &mid[(size_t(y) * w + x) * 4];
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const float* p = &in[(size_t(y) * sw + t.first + int(k)) * 4];
                for (int c = 0; c < 4; ++c)
                    o[c] += p[c] * t.weights[k];
            }
        }
    }
    std::vector<float>().swap(in);
    std::vector<float> scaled(size_t(w) * h * 4, 0.0f);
    for (int y = 0; y < h; ++y) {
        const Tap& t = ty[size_t(y)];
        for (int x = 0; x < w; ++x) {
            float* o = &scaled[(size_t(y) * w + x) * 4];
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const float* p = &mid[(size_t(t.first + int(k)) * w + x) * 4];
                for (int c = 0; c < 4; ++c)
                    o[c] += p[c] * t.weights[k];
            }
        }
    }
    std::vector<float>().swap(mid);
    const float rad = angleDeg * 3.14159265358979f / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    // At 180 degrees the sine is practically zero, so the negative cosine is what reveals the
    // turn.
    const bool turned = std::fabs(sn) > 1e-6f || cs < 0;
    std::vector<float>* result = &scaled;
    std::vector<float> rotated;
    outW = w;
    outH = h;
    if (turned) {
        // Bounding box of the turned picture. The small subtraction keeps rounding noise from
        // adding a pixel: 10 x 4 at 90 degrees gives 4 x 10, not 5 x 11.
        outW = int(std::ceil(std::fabs(w * cs) + std::fabs(h * sn) - 1e-3f));
        outH = int(std::ceil(std::fabs(w * sn) + std::fabs(h * cs) - 1e-3f));
        // Same parity as the picture keeps its centre on a pixel boundary as before.
        if ((outW - w) % 2) ++outW;
        if ((outH - h) % 2) ++outH;
        rotated.assign(size_t(outW) * outH * 4, 0.0f);
        const float ocx = outW * 0.5f, ocy = outH * 0.5f, icx = w * 0.5f, icy = h * 0.5f;
        auto at = [&](int x, int y, int c) -> float {
            // Outside the picture counts as transparent, so turned edges blend out smoothly.
            if (x < 0 || y < 0 || x >= w || y >= h) return 0.0f;
            return scaled[(size_t(y) * w + x) * 4 + c];
        };
        for (int y = 0; y < outH; ++y) {
            for (int x = 0; x < outW; ++x) {
                // Works from each output pixel back to its source position, which leaves no holes
                // in the result.
                const float dx = x + 0.5f - ocx, dy = y + 0.5f - ocy;
                // Back into the unturned picture.
                const float u = dx * cs + dy * sn + icx - 0.5f;
                const float v = -dx * sn + dy * cs + icy - 0.5f;
                const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
                const float fx = u - x0, fy = v - y0;
                float* o = &rotated[(size_t(y) * outW + x) * 4];
                for (int c = 0; c < 4; ++c) {
                    o[c] = (at(x0, y0, c) * (1 - fx) + at(x0 + 1, y0, c) * fx) * (1 - fy) +
                           (at(x0, y0 + 1, c) * (1 - fx) + at(x0 + 1, y0 + 1, c) * fx) * fy;
                }
            }
        }
        result = &rotated;
        std::vector<float>().swap(scaled);
    }
    std::vector<uint8_t> out(size_t(outW) * outH * 4);
    for (size_t i = 0; i < out.size(); i += 4) {
        const float a = (*result)[i + 3];
        // Avoids dividing by zero; an alpha this small would round to byte 0 anyway.
        if (a <= 1e-4f) {
            out[i] = out[i + 1] = out[i + 2] = out[i + 3] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            out[i + c] = uint8_t(std::clamp((*result)[i + c] / a + 0.5f, 0.0f, 255.0f));
        }
        out[i + 3] = uint8_t(std::clamp(a * 255.0f + 0.5f, 0.0f, 255.0f));
    }
    return out;
}

}  // namespace pellix::engine
