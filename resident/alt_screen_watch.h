// Whether the shell's output may switch a terminal to its alternate
// screen, followed across the pieces it comes in: the screen copy makes
// its alternate screen (a second full screen of cells) only then, not for
// every shell that never uses one.
#pragma once

#include <cstddef>

namespace ks {

struct AltScreenWatch {
  // Errs only towards yes: every private mode set that names 47, 1047 or
  // 1049, or that a parser could read so (a number too long to hold, more
  // numbers than a parser keeps), counts.
  bool Sees(const char* p, size_t n);

 private:
  enum class St : unsigned char { kGround, kEsc, kCsi };
  void EndNumber();
  St st = St::kGround;
  bool privateMark = false;  // the sequence carries '?'
  bool names = false;        // one of its numbers may name the alternate screen
  int numbers = 0;           // numbers ended so far in the sequence
  int digits = 0;            // significant digits of the current number
  long value = 0;
};

}  // namespace ks
