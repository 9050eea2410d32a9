#pragma once
// Number conventions shared by every subsystem: invariant-culture parsing (a point is the only
// decimal separator, whatever the device's locale), rounding halves to the even neighbour, and the
// shortest text that reads back as the same single-precision float.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellix::engine {

// Parses a decimal integer: optional surrounding blanks, optional sign, digits only. Fails on
// anything else or on overflow of 32 bits.
std::optional<int32_t> ParseInt(std::string_view text);

// Parses a decimal number with '.' as the point (and an optional exponent), independent of the
// C and C++ locales. Fails on an empty text, trailing junk, or a value that is not finite.
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
int64_t RoundHalfEven(double value);
// The same, as a floating value (for sizes and positions that stay fractional).
double RoundHalfEvenF(double value);

// Shortest decimal text that reads back as exactly `value` in single precision ("0.1", "1",
// "1e-07"). Always invariant culture.
std::string FormatFloat(float value);

// The double whose shortest text equals FormatFloat(value): writing it with a double-precision
// JSON writer then gives the float's own shortest form (0.1f is written 0.1, not
// 0.10000000149011612).
double FloatForJson(float value);

}  // namespace pellix::engine
