// The guard between the shell's output and the screen copy: what it leaves
// out (marks past what a cell holds) and what it changes (a character cut by
// a control), and that everything else passes byte for byte in any pieces.
#include <gtest/gtest.h>

#include <string>

#include "resident/mark_guard.h"
#include "resident/output_modes.h"
#include "resident/shell_screen.h"

namespace ks {
namespace {

const std::string kAcute = "\xcc\x81";  // U+0301, a combining mark

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Sends the input through one MarkGuard in slices, so the guard has to carry its state across each
// cut. The returned view is copied before the next call, because it may point into scratch, which
// every call shares. A pieceSize of 0 would never advance.
std::string Guard(const std::string& in, size_t pieceSize) {
  MarkGuard g;
  std::string out, scratch;
  for (size_t at = 0; at < in.size(); at += pieceSize) {
    std::string_view v = GuardMarks(g, in.data() + at, std::min(pieceSize, in.size() - at), scratch);
    out.append(v.data(), v.size());
  }
  return out;
}

TEST(MarkGuard, ChangesOnlyRunsOfMarksAndCutCharacters) {
  struct Case {
    const char* what;
    std::string in, out;
  } cases[] = {
      {"ASCII and escapes", "ls -l\r\n\x1b[1;31mred\x1b[0m\x1b]0;t\x07", "ls -l\r\n\x1b[1;31mred\x1b[0m\x1b]0;t\x07"},
      {"accented text", "Jos\xc3\xa9 M\xc3\xbcller e" + kAcute + kAcute + " \xe4\xb8\xad\xf0\x9f\x98\x80",
       "Jos\xc3\xa9 M\xc3\xbcller e" + kAcute + kAcute + " \xe4\xb8\xad\xf0\x9f\x98\x80"},
      {"marks past the limit, with controls between",
       "e" + Repeat(kAcute + "\x07", 40), "e" + Repeat(kAcute + "\x07", kMarksKept) + Repeat("\x07", 40 - kMarksKept)},
      {"escape sequences are no glyph", "e" + Repeat(kAcute + "\x1b[m", 30),
       "e" + Repeat(kAcute + "\x1b[m", kMarksKept) + Repeat("\x1b[m", 30 - kMarksKept)},
      {"each glyph has its own marks", Repeat("a" + Repeat(kAcute, 10), 5), Repeat("a" + Repeat(kAcute, 10), 5)},
      {"marks in a title are the title's", "\x1b]0;" + Repeat(kAcute, 30) + "\x07", "\x1b]0;" + Repeat(kAcute, 30) + "\x07"},
      {"a character cut by a control", "\xdb\t\x9c", "\xef\xbf\xbd\t\x9c"},
      {"cut by an escape", "\xe4\xb8\x1b[1m", "\xef\xbf\xbd\x1b[1m"},
      {"cut by text or a new character stays as it came", "\xe4z\xc3\xc3\xa9", "\xe4z\xc3\xc3\xa9"},
      {"stray and invalid bytes", "\x80\xfe\xff\xc0\x80", "\x80\xfe\xff\xc0\x80"},
  };
  for (const Case& c : cases) {
    // Sizes 1, 2 and 3 cut multi-byte characters and escape sequences at different places. 4096 is
    // longer than any input here, so that run sees the text whole, and all four must give the same
    // output.
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{4096}}) {
      EXPECT_EQ(Guard(c.in, piece), c.out) << c.what << ", pieces of " << piece;
    }
  }
}

TEST(MarkGuard, PlainOutputIsHandedOnWithoutACopy) {
  MarkGuard g;
  std::string scratch;
  std::string in = "plain \x1b[32mtext\x1b[";
  std::string_view v = GuardMarks(g, in.data(), in.size(), scratch);
  // Comparing addresses rather than text shows that the view lies in the caller's buffer and
  // nothing went through scratch.
  EXPECT_EQ(v.data(), in.data());
  // The sequence left open goes on into the next piece.
  std::string next = "m" + kAcute;
  EXPECT_EQ(std::string(GuardMarks(g, next.data(), next.size(), scratch)), next);
  EXPECT_EQ(g.at, OutputAt::kText);
}

TEST(MarkGuard, TheCopyShowsTheGlyphAndItsFirstMarks) {
  ShellScreen s;
  s.Open(25, 80);
  // Column 80 is the last one, so a tab cannot move the cursor on and the marks keep falling on
  // the cell of the "e". The flood is 200000 times three bytes, two for the mark and one for the
  // tab.
  std::string flood = "\x1b[1;80He" + Repeat(kAcute + "\t", 200000);
  s.Queue(flood.data(), flood.size());
  s.Drain();
  OutputModes m;
  std::string painted = s.Repaint(m);
  EXPECT_NE(painted.find("e" + kAcute), std::string::npos);
}

}  // namespace
}  // namespace ks
