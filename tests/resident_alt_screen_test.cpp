// The copy's alternate screen is made only when the shell's output may
// switch to it: the follower says yes to every switch however the output
// is cut, and to nothing a shell sends at every prompt.
#include <gtest/gtest.h>

#include <string>

#include "resident/alt_screen_watch.h"
#include "resident/output_modes.h"
#include "resident/shell_screen.h"

namespace ks {
namespace {

// The answer for the bytes in one piece, in two at every cut, and one by one.
void ExpectSeen(const std::string& bytes, bool seen) {
  AltScreenWatch whole;
  EXPECT_EQ(whole.Sees(bytes.data(), bytes.size()), seen) << testing::PrintToString(bytes);
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    AltScreenWatch two;
    bool got = two.Sees(bytes.data(), cut);
    got = two.Sees(bytes.data() + cut, bytes.size() - cut) || got;
    EXPECT_EQ(got, seen) << testing::PrintToString(bytes) << " cut at " << cut;
  }
  AltScreenWatch single;
  bool got = false;
  for (char c : bytes) got = single.Sees(&c, 1) || got;
  EXPECT_EQ(got, seen) << testing::PrintToString(bytes) << " byte by byte";
}

TEST(AltScreenWatch, EverySwitchIsSeenAndPromptModesAreNot) {
  struct Case {
    std::string bytes;
    bool seen;
  };
  std::string sixteen = "\x1b[?";
  for (int i = 0; i < 16; ++i) sixteen += i ? ";1" : "1";
  const Case cases[] = {
      {"\x1b[?1049h", true},
      {"\x1b[?47h", true},
      {"\x1b[?1047h", true},
      {"$ ls\r\n\x1b[?1;1049h\x1b[H", true},
      {"\x1b[?25;01049;1h", true},
      {"\x1b[?1049:1h", true},
      {"\x1b\r[?1049h", true},       // a control inside the escape is carried out, the escape goes on
      {"\x1b[?10\n49h", true},
      {"\x1b[?100000h", true},       // too long to hold: counted
      {sixteen + "h", true},         // more numbers than a parser keeps: counted
      {"\x1b[?2004h$ \x1b[?2004l\r\n", false},
      {"\x1b[?25l\x1b[?25h\x1b[?1h\x1b=", false},
      {"\x1b[?1049l", false},
      {"\x1b[1049h\x1b[47h", false},  // no private mark: another mode
      {"\x1b[?104h\x1b[?10490h\x1b[?4h", false},
      {"\x1b[?1049\x1b[m", false},    // cut off by the next escape
      {"\x1b]0;\x1b[?1049 title\x07", false},
      {"?1049h and 47h as text", false},
      {"\x1b[?1049", false},          // not finished
  };
  for (const Case& c : cases) ExpectSeen(c.bytes, c.seen);
}

// What the copy shows of a screen (its repaint's text, pens aside).
bool Shows(ShellScreen& s, const std::string& text) {
  OutputModes m;
  return s.Repaint(m).find(text) != std::string::npos;
}

TEST(AltScreenWatch, TheCopyMakesItsAlternateScreenAtTheFirstSwitchHoweverCut) {
  ShellScreen s;
  s.Open(5, 30);
  std::string prompt = "main text\r\n\x1b[?2004h$ \x1b[?2004l\r\n";
  s.Queue(prompt.data(), prompt.size());
  s.Drain();
  EXPECT_TRUE(s.altToMake) << "made for modes that are no switch";
  for (const std::string piece : {"\x1b[?10", "49", "h\x1b[Halt text"}) {
    s.Queue(piece.data(), piece.size());
    s.Drain();
  }
  EXPECT_FALSE(s.altToMake);
  EXPECT_TRUE(Shows(s, "alt text"));
  EXPECT_FALSE(Shows(s, "main text"));
  std::string leave = "\x1b[?1049l";
  s.Queue(leave.data(), leave.size());
  EXPECT_TRUE(Shows(s, "main text"));
  EXPECT_FALSE(Shows(s, "alt text"));
  // Again, now that it is made, and the size changed meanwhile.
  s.Resize(6, 40);
  std::string again = "\x1b[?47h\x1b[Hsecond";
  s.Queue(again.data(), again.size());
  EXPECT_TRUE(Shows(s, "second"));
  EXPECT_FALSE(Shows(s, "main text"));
}

}  // namespace
}  // namespace ks
