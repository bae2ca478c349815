// What the terminal shows of the screen model, and which cells changed since
// the last flush: the display sends only those.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace ks {

// A cell as the terminal shows it: the Unicode glyph, foreground 0..15,
// background 0..15 (8..15 only when blink is off and bit 7 brightens the
// background), blink.
struct ShownCell {
  char32_t ch = U' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool blink = false;
  bool operator==(const ShownCell&) const = default;
};

ShownCell ShowCell(const Cell& c, bool blinkEnabled);

// The terminal's copy of the screen. Invalid after a clear, a resize or a
// shell run: the next flush then sends every cell.
struct ShadowScreen {
  std::array<std::array<ShownCell, kCols>, kRows> cells{};
  bool valid = false;
};

// A run of changed cells on one row (0-based row and column).
struct CellRun {
  int row = 0;
  int col = 0;
  int len = 0;
  bool operator==(const CellRun&) const = default;
};

// The runs of cells where the screen differs from the shadow, in screen
// order; the shadow is brought up to date.
std::vector<CellRun> TakeChanges(ShadowScreen& shadow, const Screen& s);

}  // namespace ks
