// Number texts: the signed decimal form, the VAL-style reading and rounding.
#include <cmath>

#include "store/formats.h"

namespace ks {

int PutNumText(char* out, long n) {
  char digits[21];
  int k = 0;
  // Works on the magnitude as unsigned so the most negative long is safe.
  unsigned long m = n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  do {
    digits[k++] = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  int len = 0;
  out[len++] = n < 0 ? '-' : ' ';
  while (k > 0) out[len++] = digits[--k];
  return len;
}

std::string NumText(long n) {
  char buf[24];
  return std::string(buf, static_cast<size_t>(PutNumText(buf, n)));
}

static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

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

}  // namespace ks
