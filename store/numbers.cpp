// The general number formatter (widths, rounding, delimiters, currency) and
// the reader of typed numbers.
#include <charconv>
#include <cmath>
#include <cstring>

#include "store/option_lists.h"
#include "store/store.h"
#include "store/formats.h"

namespace ks {

namespace {

constexpr int kFracDigits = 10;
constexpr int kMaxInt = 15;
constexpr int kAreaMax = 40;  // integer digits of the largest value (1e30) plus spares

// Plain decimal digits of a non-negative value, no exponent. A value that a
// single-precision real holds exactly (an expense) is written with the digits
// of that real, so 1.005 stays 1.005 and is not read as 1.00499999523.
int PlainDigits(double v, char* out, int cap) {
  std::to_chars_result r;
  float f = static_cast<float>(v);
  if (static_cast<double>(f) == v)
    r = std::to_chars(out, out + cap, f, std::chars_format::fixed);
  else
    r = std::to_chars(out, out + cap, v, std::chars_format::fixed);
  if (r.ec != std::errc()) {
    out[0] = '0';
    return 1;
  }
  return static_cast<int>(r.ptr - out);
}

}  // namespace

std::string FormatNumber(double x, int q, int r, uint8_t delimiter, bool keepZero,
                         uint8_t decimal, std::string_view currency, bool* clamped) {
  bool changed = false;
  if (q > kMaxInt) q = kMaxInt, changed = true;
  if (r > kFracDigits) r = kFracDigits, changed = true;
  if (r < -6) r = -6, changed = true;
  if (clamped) *clamped = changed;
  if (q < 0) q = 0;
  const int width = r > 0 ? q + r + 1 : q;
  if (std::isnan(x)) x = 0;
  if (x == 0 && !keepZero) return std::string(static_cast<size_t>(width), ' ');

  // Digits: an integer area of at least 16 (one spare zero for the carry)
  // and exactly 10 fraction digits.
  bool negative = x < 0;
  double ax = std::fabs(x);
  if (ax > 1e30) ax = 1e30;
  if (ax < 1e-11) ax = 0;
  char plain[96];
  int plainLen = PlainDigits(ax, plain, sizeof plain);
  int point = plainLen;
  for (int i = 0; i < plainLen; ++i)
    if (plain[i] == '.') point = i;
  const int intLen = point;
  const int K = intLen + 1 > kMaxInt + 1 ? intLen + 1 : kMaxInt + 1;  // at most 32
  char d[kAreaMax + kFracDigits];
  std::memset(d, '0', static_cast<size_t>(K + kFracDigits));
  std::memcpy(d + K - intLen, plain, static_cast<size_t>(intLen));
  for (int i = 0; i < kFracDigits && point + 1 + i < plainLen; ++i) d[K + i] = plain[point + 1 + i];

  // Round half up on fraction digit r + 1 (for r <= 0 an integer digit).
  int p = K + r;
  if (p < K + kFracDigits) {
    char look = d[p];
    std::memset(d + p, '0', static_cast<size_t>(K + kFracDigits - p));
    if (look >= '5') {
      int i = p - 1;
      while (d[i] == '9') d[i--] = '0';
      ++d[i];
    }
  }

  int first = 0;
  while (first < K && d[first] == '0') ++first;
  int nDigits = K - first;
  bool allZero = nDigits == 0;
  for (int i = K; i < K + kFracDigits && allZero; ++i) allZero = d[i] == '0';
  if (nDigits == 0 && keepZero) nDigits = 1, first = K - 1;
  if (allZero) negative = false;

  // Thousands delimiters, each only where the integer area has room for it.
  int len = nDigits + (negative ? 1 : 0);
  bool groups[3] = {false, false, false};
  static constexpr int kGroupQ[3] = {4, 9, 12};
  for (int g = 0; g < 3; ++g) {
    if (delimiter != 0 && nDigits > 3 * (g + 1) && q > kGroupQ[g] && len + 1 <= q) {
      groups[g] = true;
      ++len;
    }
  }
  char itext[kAreaMax + 8];
  int il = 0;
  if (negative) itext[il++] = '-';
  for (int i = first; i < K; ++i) {
    int fromRight = K - i;  // digits from this one to the point
    itext[il++] = d[i];
    if (fromRight > 1 && (fromRight - 1) % 3 == 0 && (fromRight - 1) / 3 <= 3 &&
        groups[(fromRight - 1) / 3 - 1])
      itext[il++] = static_cast<char>(delimiter);
  }

  char out[kAreaMax + kFracDigits + 24];
  int ol = 0;
  if (il > q) {
    // Too wide: the most significant characters, as many as the width allows.
    std::memcpy(out, itext, static_cast<size_t>(il));
    ol = il;
    out[ol++] = static_cast<char>(decimal);
    std::memcpy(out + ol, d + K, kFracDigits);
    ol += kFracDigits;
    return std::string(out, static_cast<size_t>(width < ol ? width : ol));
  }
  std::memset(out, ' ', static_cast<size_t>(q - il));
  ol = q - il;
  std::memcpy(out + ol, itext, static_cast<size_t>(il));
  ol += il;
  if (r > 0) {
    out[ol++] = static_cast<char>(decimal);
    std::memcpy(out + ol, d + K, static_cast<size_t>(r));
    ol += r;
  }
  if (currency.size() > 3) {
    std::string_view symbol = currency.substr(0, 3);
    const uint8_t place = static_cast<uint8_t>(currency[3]);
    if (place == entry::kLeading) {
      size_t a = symbol.find_first_not_of(' ');
      size_t b = symbol.find_last_not_of(' ');
      if (a != std::string_view::npos) {
        symbol = symbol.substr(a, b - a + 1);
        int lead = 0;
        while (lead < ol && out[lead] == ' ') ++lead;
        int sl = static_cast<int>(symbol.size());
        if (lead >= sl) std::memcpy(out + lead - sl, symbol.data(), symbol.size());
      }
    } else {
      std::memcpy(out + ol, symbol.data(), 3);
      ol += 3;
    }
  }
  return std::string(out, static_cast<size_t>(ol));
}

int ClampedWidths(int q, int r) {
  return (q > kMaxInt ? 1 : 0) + (r > kFracDigits || r < -6 ? 1 : 0);
}

float ParseNumber(std::string_view text, uint8_t decimal) {
  // Blanks around the number are not part of it (a blank may be the
  // decimal character).
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return 0;
  text = trimmed;
  size_t p = text.find(static_cast<char>(decimal));
  if (p == std::string_view::npos) p = text.size();
  double whole = 0;
  for (size_t i = 0; i < p; ++i)
    if (text[i] >= '0' && text[i] <= '9' && whole < 1e30) whole = whole * 10 + (text[i] - '0');
  double fraction = 0;
  double scale = 0.1;
  for (size_t i = p + 1; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      fraction += (text[i] - '0') * scale;
      scale /= 10;
    }
  }
  return static_cast<float>(whole + fraction);
}

}  // namespace ks
