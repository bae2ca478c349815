// Small helpers every layer above the platform uses: rounding half to even
// and trimming blanks.
#pragma once

#include <string>
#include <string_view>

namespace ks {

// Rounding to a whole number, half to even.
double RoundHalfEven(double v);
// The same as a whole number.
inline int HalfEven(double v) { return static_cast<int>(RoundHalfEven(v)); }
// The text without its leading and trailing blanks.
std::string Trim(std::string_view s);
// The text without its trailing blanks.
std::string TrimRightBlanks(std::string s);

}  // namespace ks
