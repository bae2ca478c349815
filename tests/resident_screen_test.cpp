// The shell's screen copy: the repaint after lines were passed over equals
// the repaint after every byte was parsed, and lines that scroll off while
// popped up are replayed into the terminal's history. The output's modes
// come out the same however the output is cut into pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "resident/held_output.h"
#include "resident/output_modes.h"
#include "resident/shell_screen.h"

namespace ks {
namespace {

std::string PlainLines(size_t bytes, bool bareNewlines, bool colours = false) {
  std::string s;
  for (int i = 0; s.size() < bytes; ++i) {
    if (colours) s += "\x1b[" + std::to_string(31 + i % 7) + (i % 11 == 0 ? ";1;44m" : "m") + (i % 13 == 0 ? "\x1b[K" : "");
    s += "line " + std::to_string(i) + (i % 7 == 0 ? std::string(150, 'w') : "") + (i % 5 == 0 ? "\tt" : "");
    if (colours && i % 3 == 0) s += "\x1b[0m";
    s += bareNewlines && i % 3 == 0 ? "\n" : "\r\n";
  }
  return s;
}

TEST(ShellScreenCopy, PassingOverPlainLinesLeavesTheSameScreen) {
  for (int variant = 0; variant < 4; ++variant) {
    bool bare = variant == 1;
    // A screen with colours and text below the cursor, then a long run of text.
    std::string stream = "\x1b[2J\x1b[5;1H\x1b[31mred rows\x1b[0m\x1b[20;3Hlow text\x1b]0;title\x07\x1b[3;7H\x1b[1m";
    if (variant == 3) stream += PlainLines(1000, false) + "\x1b[1;35m";  // one pen for all that follows
    stream += PlainLines(600 * 1024, bare, variant == 2);
    stream += "tail without end";
    ShellScreen all, skipped;
    all.Open(25, 80);
    skipped.Open(25, 80);
    all.Queue(stream.data(), stream.size());
    all.Drain();
    skipped.Queue(stream.data(), stream.size());
    skipped.SkipPlainLines(true);
    EXPECT_GT(skipped.passedOver, 500u * 1024) << "variant " << variant;
    skipped.Drain();
    OutputModes m;
    EXPECT_EQ(all.Repaint(m), skipped.Repaint(m)) << "variant " << variant;
  }
}

TEST(ShellScreenCopy, QueueArrivingInPiecesIsPassedOverAtItsLineEnds) {
  std::string stream = "\x1b[1;33mstart\r\n" + PlainLines(900 * 1024, false, true) + "\x1b[4";
  ShellScreen all, skipped;
  all.Open(25, 80);
  skipped.Open(25, 80);
  all.Queue(stream.data(), stream.size());
  all.Drain();
  // Pieces that cut sequences in two, fed and passed over as they come.
  for (size_t at = 0; at < stream.size(); at += 70001) {
    size_t n = std::min<size_t>(70001, stream.size() - at);
    skipped.Queue(stream.data() + at, n);
    skipped.SkipPlainLines(true);
    skipped.Feed(20000);
  }
  skipped.Drain();
  EXPECT_GT(skipped.passedOver, stream.size() / 2);
  std::string more = "1mend\x1b[0m";
  all.Queue(more.data(), more.size());
  skipped.Queue(more.data(), more.size());
  OutputModes m;
  EXPECT_EQ(all.Repaint(m), skipped.Repaint(m));
}

// Screens drawn afresh again and again, each after a clear and a move home.
std::string Repaints(size_t bytes, bool homeFirst, const std::string& extra = "") {
  std::string s;
  for (int i = 0; s.size() < bytes; ++i) {
    s += homeFirst ? "\x1b[H\x1b[2J" : "\x1b[2J\x1b[1;1H";
    for (int row = 1; row <= 24; row += 3)
      s += "\x1b[" + std::to_string(row) + ";" + std::to_string(1 + i % 9) + "H\x1b[3" + std::to_string((row + i) % 8) +
           "mrow " + std::to_string(row) + " of screen " + std::to_string(i) + extra + "\x1b[K\x1b[0m";
    if (i % 5 == 0) s += "\x1b[1;4;45m";  // a pen left for the next clear
    if (i % 7 == 0) s += "\r\n\b\t\x1b[3A\x1b[2C\x1b[5G\x1b[9d";
  }
  return s;
}

TEST(ShellScreenCopy, PassingOverToTheLastClearLeavesTheSameScreen) {
  struct Case {
    const char* name;
    std::string before, flood, after;
    bool passes;  // whether the flood is passed over at all
  };
  // A pen for the erase, and text written over text (in insert mode, if set).
  const std::string tail = "\x1b[42m\x1b[2J\x1b[H\x1b[7mhalf a screen\x1b[1;3Hin\r\n\x1b[1mmore";
  const Case cases[] = {
      {"home first", "\x1b[31mearlier text\r\n", Repaints(600 * 1024, true), tail, true},
      {"clear first, pen kept", "\x1b[44m", Repaints(600 * 1024, false), "\x1b[1;44m\x1b[2J\x1b[Hx", true},
      {"region and origin mode", "\x1b[5;20r\x1b[?6h", Repaints(600 * 1024, true), tail, true},
      {"alternate screen", "main text\x1b[?1049h", Repaints(600 * 1024, false), tail, true},
      {"wide characters and marks", "", Repaints(600 * 1024, true, " \xe4\xb8\xad\xcc\x81\xcc\x81" "e\xcc\x81"), tail, true},
      {"marks left over before", "a\xcc\x81\xcc\x81\xcc\x81", Repaints(600 * 1024, true), "\xcc\x81" + tail, true},
      {"a mode set near the end", "", Repaints(600 * 1024, true) + "\x1b[?25l\x1b[4h" + Repaints(300 * 1024, true), tail, true},
      {"a title among the screens", "", Repaints(300 * 1024, true) + "\x1b]0;\x1b[H\x1b[2J\x07" + Repaints(300 * 1024, false), tail, true},
      {"an open device string", "", Repaints(300 * 1024, true) + "\x1bP" + Repaints(300 * 1024, false), "\x1b\\" + tail, true},
      {"a cut-off sequence", "", Repaints(300 * 1024, true) + "\x1b[3\x1b[?7l" + Repaints(300 * 1024, false), tail, true},
      {"no clear at all", "", PlainLines(100, false) + "\x1b[5;5H" + PlainLines(600 * 1024, false, true), "\x1b[Hno clear", false},
  };
  for (const Case& c : cases) {
    std::string stream = c.before + c.flood + c.after;
    ShellScreen all;
    all.Open(25, 80);
    all.Queue(stream.data(), stream.size());
    all.Drain();
    OutputModes m;
    TrackOutput(m, stream.data(), stream.size());
    std::string expected = all.Repaint(m);
    // At once, and in pieces fed in steps that end inside sequences.
    for (size_t piece : {stream.size(), size_t{70001}}) {
      ShellScreen skipped;
      skipped.Open(25, 80);
      for (size_t at = 0; at < stream.size(); at += piece) {
        skipped.Queue(stream.data() + at, std::min(piece, stream.size() - at));
        skipped.SkipToLastClear();
        skipped.Feed(9999);
      }
      // Passed over as the flood comes (at once, a late mode or string may
      // leave too short a run to be worth it).
      if (piece < stream.size()) {
        EXPECT_EQ(skipped.passedOver > 100 * 1024, c.passes) << c.name;
      }
      skipped.Drain();
      EXPECT_EQ(expected, skipped.Repaint(m)) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(ShellScreenCopy, NothingIsPassedOverWithARegionOrWhilePoppedUp) {
  std::string stream = PlainLines(600 * 1024, false);
  ShellScreen s;
  s.Open(25, 80);
  s.Queue(stream.data(), stream.size());
  s.SkipPlainLines(false);
  EXPECT_EQ(s.Queued(), stream.size());
  s.SetPoppedUp(true);
  s.SkipPlainLines(true);
  EXPECT_EQ(s.Queued(), stream.size());
}

TEST(ShellScreenCopy, LinesScrolledOffWhileUpComeFirstInTheRepaint) {
  ShellScreen s;
  s.Open(5, 20);
  std::string before = "a\r\nb\r\nc";
  s.Queue(before.data(), before.size());
  s.Drain();
  s.SetPoppedUp(true);
  std::string more = "\r\nd\r\ne\r\nf\r\ng";
  s.Queue(more.data(), more.size());
  OutputModes m;
  std::string paint = s.Repaint(m);
  // "a" and "b" scrolled off: they are written first, and the rows follow.
  size_t a = paint.find("a\x1b[0m");
  size_t c = paint.find("c\x1b[0m");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(a, paint.find("b\x1b[0m"));
  EXPECT_LT(paint.find("b\x1b[0m"), c);
  EXPECT_TRUE(s.scrolledOff.empty());
  // Cursor after "g": row 5, column 2.
  EXPECT_NE(paint.find("\x1b[5;2H"), std::string::npos);
}

// What the follower of the output knows, as one comparable text.
std::string ModesOf(const OutputModes& m) {
  return PlainModesBytes(m) + "|" + ShellModesBytes(m) + "|" + std::to_string(m.scrollTop) + ";" +
         std::to_string(m.scrollBottom) + "|" + std::to_string(m.cprQueries) + "|" +
         std::to_string(static_cast<int>(m.st)) + (m.altScreen ? "A" : "") + (m.cursorHidden ? "H" : "") +
         (m.insertMode ? "I" : "") + PenExtras(m);
}

TEST(OutputModesFollower, ModesComeOutTheSameWhateverThePieces) {
  // Each case ends at a point where the modes are looked at; text of every
  // length puts the sequences at every place within eight bytes.
  const std::string cases[] = {
      "\x0e" "abc\x0f" "def\x0e",
      "\x1b[?1049h\x1b[31mred\x1b[0m\x1b[3;20r\x1b[?25l",
      "\x1b[6n\x1b[?6h\x1b(0q\x1b)0\x0e",
      "\x1b[3\r1m\x1b[?1\x18h\x1b[ q\x1b[?1h\x1b=\x1b]0;t\x1b[?2004h\x07\x1b[?1000h",
      "\x1b[?1049h\x1b[!p\x1b[5;1Hx\x1b[?1006h\x1b" "c\x1b[?1004h",
      "caf\xc3\xa9 \x1b[38;5;200m\x1b[?1015h\x1b[12;",
      "\x1b[4h\x1b[2;53m\x1b[38;5;2m\x1b[8m\x1b[?4l\x1b[22;38:2::1:2:3m",
  };
  for (const std::string& c : cases) {
    for (size_t lead = 0; lead < 9; ++lead) {
      std::string text = std::string(lead, 'x') + c + std::string(lead, 'y') + c;
      OutputModes whole, bytes, pieces;
      TrackOutput(whole, text.data(), text.size());
      for (char ch : text) TrackOutput(bytes, &ch, 1);
      for (size_t at = 0; at < text.size(); at += 5) TrackOutput(pieces, text.data() + at, std::min<size_t>(5, text.size() - at));
      EXPECT_EQ(ModesOf(bytes), ModesOf(whole)) << "lead " << lead << " in " << c;
      EXPECT_EQ(ModesOf(bytes), ModesOf(pieces)) << "lead " << lead << " in " << c;
    }
  }
}

// The pen's attributes the copy does not hold follow the colour sequences:
// their own codes, the reset, and the numbers inside a colour that only
// look like them.
TEST(OutputModesFollower, PenAttributesTheCopyDoesNotHold) {
  struct Case {
    std::string out;
    std::string extras;
  };
  const Case cases[] = {
      {"\x1b[2mdim", ";2"},
      {"\x1b[2;8;53m", ";2;8;53"},
      {"\x1b[2;53m\x1b[m", ""},
      {"\x1b[2;53m\x1b[0;8m", ";8"},
      {"\x1b[2;1m\x1b[22m\x1b[53m\x1b[55m", ""},
      {"\x1b[38;5;2m\x1b[48;2;8;53;2m", ""},      // colour numbers, not attributes
      {"\x1b[38:2::2:8:53m\x1b[58;5;53m", ""},
      {"\x1b[53;38;5;1;2m", ";2;53"},             // after a colour, attributes again
      {"\x1b[?2m\x1b[>53m", ""},                   // private forms are no colours
  };
  for (const Case& c : cases) {
    OutputModes whole, bytes;
    TrackOutput(whole, c.out.data(), c.out.size());
    for (char ch : c.out) TrackOutput(bytes, &ch, 1);
    EXPECT_EQ(PenExtras(whole), c.extras) << c.out;
    EXPECT_EQ(PenExtras(bytes), c.extras) << c.out;
  }
}

// What gives the terminal back the shell's state over its own main screen:
// modes, region (the cursor kept around it), insert mode, the pen with
// every attribute, the line waiting to wrap written again from its column.
TEST(ShellScreenCopy, ResumeGivesBackModesPenAndAWaitingWrap) {
  ShellScreen s;
  s.Open(5, 10);
  OutputModes m;
  std::string out = "abc\x1b[?1h\x1b[2;4r\x1b[4h\x1b[1;3;9;4:3;2;53;31;44m";
  TrackOutput(m, out.data(), out.size());
  s.Queue(out.data(), out.size());
  std::string kept = s.ResumeBytes(m, false);
  EXPECT_NE(kept.find("\x1b" "7\x1b[2;4r\x1b" "8"), std::string::npos) << kept;
  EXPECT_NE(kept.find("\x1b[?1h"), std::string::npos);
  EXPECT_NE(kept.find("\x1b[4h"), std::string::npos);
  EXPECT_NE(kept.find("\x1b[0;1;3;4:3;9;31;44;2;53m"), std::string::npos) << kept;
  EXPECT_EQ(kept.find("H"), std::string::npos) << kept;  // no row placed
  EXPECT_NE(s.ResumeBytes(m, true).find("\x1b[1;1H"), std::string::npos);  // the region homed it

  ShellScreen w;
  w.Open(5, 10);
  OutputModes plain;
  std::string line = "\x1b[4h" "0123456789";
  TrackOutput(plain, line.data(), line.size());
  w.Queue(line.data(), line.size());
  // The last cell again, from the line's start, outside insert mode.
  EXPECT_NE(w.ResumeBytes(plain, false).find("\r\x1b[9C\x1b[4l\x1b[0m9\x1b[4h"), std::string::npos)
      << w.ResumeBytes(plain, false);
}

// Blanks at a line's end whose pen shows on them are written out; others
// are left to an erase with their pen.
TEST(ShellScreenCopy, TrailingBlanksKeepAnAttributeThatShows) {
  struct Case {
    std::string out;
    bool written;
  };
  // Each fills its line: the blanks are the line's whole end.
  const Case cases[] = {
      {"\x1b[7m rev", true},  {"\x1b[4m und", true},   {"\x1b[9m str", true},
      {"\x1b[4:3m cur", true}, {"\x1b[44m blu", false}, {"\x1b[1m bol", false},
  };
  const std::string blanks(12, ' ');
  for (const Case& c : cases) {
    ShellScreen s;
    s.Open(3, 16);
    std::string out = c.out + blanks;
    s.Queue(out.data(), out.size());
    OutputModes m;
    std::string paint = s.Repaint(m);
    std::string first = paint.substr(paint.find("\x1b[H") + 3);
    first = first.substr(0, first.find("\r\n"));
    EXPECT_EQ(first.find(blanks) != std::string::npos, c.written) << c.out << " " << first;
    EXPECT_EQ(first.find("\x1b[K") != std::string::npos, !c.written) << c.out << " " << first;
  }
}

// Without an alternate screen in the terminal the copy has none either:
// a switch to it is ignored, and the repaint clears the whole screen.
TEST(ShellScreenCopy, TerminalWithoutAnAlternateScreen) {
  ShellScreen s;
  s.Open(4, 20, false);
  OutputModes m;
  m.hasAltScreen = false;
  std::string out = "main\r\n\x1b[?1049hover\x1b[?1049l";
  TrackOutput(m, out.data(), out.size());
  s.Queue(out.data(), out.size());
  EXPECT_FALSE(m.altScreen);
  std::string paint = s.Repaint(m);
  EXPECT_EQ(paint.find("1049"), std::string::npos);
  EXPECT_NE(paint.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(paint.find("main"), std::string::npos);
  EXPECT_NE(paint.find("over"), std::string::npos);
}

// The copy keeps two columns and rows whatever the window says, and a
// wide character in it is no fault.
TEST(ShellScreenCopy, TinyWindowsKeepTwoByTwo) {
  for (auto [rows, cols] : {std::pair{1, 1}, {1, 80}, {25, 1}, {3, 2}}) {
    ShellScreen s;
    s.Open(rows, cols);
    EXPECT_GE(s.rows, 2);
    EXPECT_GE(s.cols, 2);
    std::string wide = "\xe3\xae\x96\n\xe3\xae\x96x\xe3\xae\x96\n";
    s.Queue(wide.data(), wide.size());
    s.Resize(rows, 1);
    s.Queue(wide.data(), wide.size());
    OutputModes m;
    EXPECT_FALSE(s.Repaint(m).empty());
  }
}

// The queries a terminal would answer again are taken out of the held
// output; everything else, a cut-off sequence too, stays as it came.
TEST(HeldShellOutput, QueriesAreTakenOutTheRestStays) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"a\x1b[6nb\x1b[cc\x1b[>cd\x1b[5n", "abcd"},
      {"\x1b[?2004$p\x1b[>q\x1b[?u\x1bZ\x1b[18t\x1b[14;2t", ""},
      {"\x1b[22;0;0t\x1b[8;25;80t", "\x1b[22;0;0t\x1b[8;25;80t"},  // the window's moves and title stack stay
      {"\x1b]11;?\x07\x1b]10;?\x1b\\\x1bP$qm\x1b\\\x1bP+q544e\x1b\\", ""},
      {"\x1b[31mred\x1b[0m\x1b]0;title\x07\x1b[2J\x1b[?1049h", "\x1b[31mred\x1b[0m\x1b]0;title\x07\x1b[2J\x1b[?1049h"},
      {"text\x1b[3", "text\x1b[3"},
      {"\x1b", "\x1b"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutQueries(c.in), c.out) << c.in;
  HeldOutput h;
  std::string piece(HeldOutput::kLimit / 2 + 1, 'x');
  h.Add(piece.data(), piece.size());
  EXPECT_FALSE(h.overflow);
  h.Add(piece.data(), piece.size());
  EXPECT_TRUE(h.overflow);
  EXPECT_TRUE(h.bytes.empty());
  h.Clear();
  h.Add("ok", 2);
  EXPECT_EQ(h.TakeForTerminal(), "ok");
}

}  // namespace
}  // namespace ks
