// Number texts: the signed decimal form, the VAL-style reading and rounding.
#include <cmath>
#include <cstdio>

#include "utility/utility.h"

namespace ks {

// Turns whole numbers into text and text back into numbers, and rounds; a number that is not
// negative gets a leading blank, so 5 becomes " 5" and -5 stays "-5".
std::string NumText(long n) {
  char buf[24];
  int len = std::snprintf(buf, sizeof buf, n < 0 ? "%ld" : " %ld", n);
  return std::string(buf, len > 0 ? static_cast<size_t>(len) : 0);
}

static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// " -1 2.5x" gives -12.5: the inner blank is skipped, the point sets scale to 0.1, and x ends the
// reading. A second point ends it too.
double TextValue(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  auto skip = [&] {
    while (i < n && IsBlank(text[i])) ++i;
  };
  skip();
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  double value = 0;
  double scale = 0;  // 0 while reading whole digits, then 0.1, 0.01, ...
  for (; i < n; ++i) {
    char c = text[i];
    if (IsBlank(c)) continue;
    if (c >= '0' && c <= '9') {
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        value += (c - '0') * scale;
        scale /= 10;
      }
    } else if (c == '.' && scale == 0) {
      scale = 0.1;
    } else {
      break;
    }
  }
  return negative ? -value : value;
}

// Under the default rounding mode 0.5 gives 0 and 1.5 gives 2.
double RoundHalfEven(double v) { return std::nearbyint(v); }

}  // namespace ks
