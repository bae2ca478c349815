// The colour chooser: a grid of named samples, foreground across and
// background down, and a marker that never rests on a cell whose two
// colours are the same.
#include <algorithm>

#include "options/options.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

const char* const kColourNames[16] = {"Black", "Blue ", "Green", "Cyan ", " Red ", "Magen",
                                      "Brown", "White", " Grey", "LBlue", "L Grn", "LCyan",
                                      "L Red", "L Mag", "Yellw", "B Whi"};

namespace {

constexpr uint8_t kBarColour = 80;   // light green on black
constexpr uint8_t kMarker = 24;
// The black band's second line only repeats "Black": a 24-row terminal
// does without it (every other row holds a band or a marker).
constexpr int kSpareRow = 2;

ColourPair Step(ColourPair c, const std::string& key) {
  if (key == kKeyUp) --c.bg;
  else if (key == kKeyDown) ++c.bg;
  else if (key == kKeyLeft) --c.fg;
  else if (key == kKeyRight) ++c.fg;
  return c;
}

// The marker's resting place: over the diagonal the last key applies once
// more; then inside the grid, and off the diagonal.
ColourPair Settle(ColourPair c, const std::string& last) {
  if (c.fg == c.bg) c = Step(c, last);
  c.bg = std::clamp(c.bg, 0, 7);
  c.fg = std::clamp(c.fg, 0, 15);
  if (c.fg == c.bg) ++c.fg;
  return c;
}

void PutMarker(Platform& pf, ColourPair c, uint8_t ch) {
  Locate(pf.screen, 3 * c.bg + 3, 5 * c.fg + 3, false);
  Print(pf.screen, std::string(1, static_cast<char>(ch)));
}

bool EndsChooser(const std::string& key) {
  return key.size() == 1 && static_cast<uint8_t>(key[0]) < 32;
}

}  // namespace

ColourPair MoveColourMarker(ColourPair c, const std::string& key) { return Settle(Step(c, key), key); }

ColourPair ColourChooser(State& st, Platform& pf, ColourPair c) {
  Screen& s = pf.screen;
  SetColor(s, 15, 0);
  Cls(s);
  SetSpareRow(s, kSpareRow);
  for (int b = 0; b <= 7; ++b)
    for (int f = 0; f <= 15; ++f) {
      if (f == b) continue;
      SetColor(s, f, b);
      Locate(s, 3 * b + 1, 5 * f + 1, false);
      Print(s, kColourNames[f]);
      Locate(s, 3 * b + 2, 5 * f + 1, false);
      Print(s, kColourNames[b]);
    }
  FunctionKeyBar(st, pf, "Mnsew", kBarColour);
  SetColor(s, 31, 0);
  std::string last;
  for (;;) {
    c = Settle(c, last);
    SetColor(s, 31, 0);
    PutMarker(pf, c, kMarker);
    std::string key = WaitKey(pf);
    PutMarker(pf, c, 0);
    if (EndsChooser(key)) break;
    c = Step(c, key);
    last = key;
  }
  pf.keys->Drain();
  SetColor(s, c.fg, c.bg);
  Cls(s);
  return c;
}

}  // namespace ks
