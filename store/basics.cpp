// Rounding half to even and trimming blanks.
#include "store/basics.h"

#include <cmath>

namespace ks {

// Relies on the default rounding mode: 2.5 gives 2, 3.5 gives 4.
double RoundHalfEven(double v) { return std::nearbyint(v); }

std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  // An empty or all-blank text has no character to keep.
  if (b == std::string_view::npos) return std::string();
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

std::string TrimRightBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace ks
