// The follower of mode sets that may enter the alternate screen.
#include "resident/alt_screen_watch.h"

#include <cstring>

namespace ks {

namespace {

// A parser keeps this many numbers of a sequence; past them it may run
// later digits into the last one.
constexpr int kNumbersKept = 16;
// Longer numbers may wrap around in a parser's arithmetic.
constexpr int kDigitsHeld = 5;

}  // namespace

void AltScreenWatch::EndNumber() {
  if (value == 47 || value == 1047 || value == 1049 || digits > kDigitsHeld) names = true;
  if (++numbers >= kNumbersKept) names = true;
  value = 0;
  digits = 0;
}

bool AltScreenWatch::Sees(const char* p, size_t n) {
  bool seen = false;
  for (size_t i = 0; i < n; ++i) {
    if (st == St::kGround) {
      const void* esc = std::memchr(p + i, 0x1b, n - i);
      if (!esc) break;
      i = static_cast<size_t>(static_cast<const char*>(esc) - p);
    }
    const auto c = static_cast<unsigned char>(p[i]);
    if (c == 0x1b) {
      st = St::kEsc;
      continue;
    }
    if (st == St::kEsc) {
      if (c == '[') {
        st = St::kCsi;
        privateMark = names = false;
        numbers = digits = 0;
        value = 0;
      } else if (c >= 0x30 && c != 0x7f) {
        st = St::kGround;
      }
      // Controls, intermediates and DEL leave the escape open.
      continue;
    }
    // Inside a control sequence.
    if (c >= '0' && c <= '9') {
      if (digits > 0 || c != '0') {
        ++digits;
        if (digits <= kDigitsHeld) value = value * 10 + (c - '0');
      }
    } else if (c == ';' || c == ':') {
      EndNumber();
    } else if (c == '?') {
      privateMark = true;
    } else if (c >= 0x40 && c <= 0x7e) {
      EndNumber();
      if (c == 'h' && privateMark && names) seen = true;
      st = St::kGround;
    }
    // Anything else (controls, intermediates, other marks) leaves the
    // sequence open.
  }
  return seen;
}

}  // namespace ks
