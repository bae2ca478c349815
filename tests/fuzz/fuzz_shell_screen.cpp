// Fuzzes the kernel's copy of the shell's screen: arbitrary shell output, in
// pieces of any size (some repeated into floods), with pop-ups, pop-downs
// and resizes in between, must never fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "resident/output_modes.h"
#include "resident/shell_screen.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  std::string Bytes(size_t len) {
    if (len > n) len = n;
    std::string s(reinterpret_cast<const char*>(p), len);
    p += len;
    n -= len;
    return s;
  }
};

// What the kernel does with a piece of the shell's output.
void Output(ks::ShellScreen& s, ks::OutputModes& m, const std::string& bytes) {
  ks::TrackOutput(m, bytes.data(), bytes.size());
  s.Queue(bytes.data(), bytes.size());
  if (!s.poppedUp) s.ScanQueue();
}

// Past the size the skip of text lines looks for, while popped down; while
// popped up every line is parsed and kept, and a smaller flood already
// takes the parser through many bounded pieces.
constexpr size_t kFlood = 300 * 1024;
constexpr size_t kFloodUp = 48 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  ks::ShellScreen s;
  ks::OutputModes m;
  // The first byte picks the window the copy starts in (some of them one
  // to three columns or rows) and whether the terminal has an alternate screen.
  uint8_t first = in.Byte();
  m.hasAltScreen = (first & 0x80) == 0;
  s.Open((first & 0x40) ? 1 + first % 3 : 25, (first & 0x20) ? 1 + (first >> 2) % 3 : 80, m.hasAltScreen);
  int floods = 0;
  while (in.n > 0) {
    uint8_t op = in.Byte();
    switch (op % 7) {
      case 0:
      case 1:  // a piece of output, fed in a step of any size
        Output(s, m, in.Bytes(1 + in.Byte() % 64u * 16u));
        s.Feed(1 + static_cast<size_t>(in.Byte()) * 97);
        break;
      case 2: {  // a flood: one piece repeated past the size the skip looks for
        std::string piece = in.Bytes(1 + in.Byte() % 32u);
        if (piece.empty() || floods++ > 0) break;  // one a run keeps the runs fast
        std::string flood;
        size_t size = s.poppedUp ? kFloodUp : kFlood;
        while (flood.size() < size) flood += piece;
        Output(s, m, flood);
        break;
      }
      case 3:
        s.SkipToLastClear();
        s.SkipPlainLines(!m.scrollTop && !m.scrollBottom && !m.originMode);
        s.Feed(64 * 1024);
        break;
      case 4:  // pop-up
        if (!s.poppedUp) {
          s.Drain();
          s.SetPoppedUp(true);
          (void)ks::PlainModesBytes(m);
          (void)s.CursorBytes(m);
          (void)s.ResumeBytes(m, true);
          (void)s.ResumeBytes(m, false);
        }
        break;
      case 5:  // pop-down
        if (s.poppedUp) {
          (void)(in.Byte() & 1 ? s.Repaint(m) : s.RepaintAfterFlood(m));
          s.SetPoppedUp(false);
        }
        break;
      case 6: {
        // Any size, and often the smallest windows (a column or a row).
        uint8_t a = in.Byte(), b = in.Byte();
        bool tiny = (a & 1) != 0;
        s.Resize(tiny ? 1 + a / 2 % 3 : 1 + a % 60, tiny ? 1 + b % 3 : 1 + b % 200);
        break;
      }
    }
  }
  (void)s.Repaint(m);
  return 0;
}
