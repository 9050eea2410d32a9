/*
 * Converts colours between float channels and hex text or packed bytes. Parsing builds four bytes
 * and hands them to FromBytes; ToHex prints what ToRGBA32 packs, so both share one rounding.
 */
#include "engine/core/Color.h"

#include <cmath>
#include <cstdio>

namespace pellix::engine {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint8_t ToByte(float v) {
    float c = Mathf::Clamp01(v) * 255.0f;
    // Rounds halves up here, since the value is never negative: 0.5 becomes 127.5 and then 128.
    return static_cast<uint8_t>(std::lround(c));
}

}  // namespace

std::optional<Color> Color::FromHex(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    int d[8];
    for (size_t i = 0; i < n; ++i) {
        d[i] = HexDigit(text[i]);
        if (d[i] < 0) return std::nullopt;
    }
    // Alpha starts opaque and stays so when the text has only three channels.
    uint8_t ch[4] = {0, 0, 0, 255};
    if (n <= 4) {
        // Multiplying by 17 repeats the digit: A is 10, giving 170, or AA.
        for (size_t i = 0; i < n; ++i)
            ch[i] = static_cast<uint8_t>(d[i] * 17);
    } else {
        for (size_t i = 0; i < n / 2; ++i)
            ch[i] = static_cast<uint8_t>(d[2 * i] * 16 + d[2 * i + 1]);
    }
    return FromBytes(ch[0], ch[1], ch[2], ch[3]);
}

uint32_t Color::ToRGBA32() const {
    // Widened to unsigned before shifting, as a byte promoted to int could overflow into the sign
    // bit.
    return (uint32_t{ToByte(r)} << 24) | (uint32_t{ToByte(g)} << 16) | (uint32_t{ToByte(b)} << 8) |
           uint32_t{ToByte(a)};
}

std::string Color::ToHex() const {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(ToRGBA32()));
    return buf;
}

}  // namespace pellix::engine
