// Letters of the user's language end to end: the real program in a
// pseudo-terminal, names with letters typed as the terminal sends them,
// ditto dots under a repeated one, a report range that takes them in byte
// order, a character the data file cannot hold refused with a note, and
// the data file and the report file read back.
#include <gtest/gtest.h>

#include <string>

#include "support/fixture.h"
#include "support/program_dir.h"
#include "support/pty_screen.h"

namespace {

using kstest::PtyScreen;
namespace xkey = kstest::xkey;

class LettersE2E : public kstest::ProgramDirTest {
 protected:
  static void Keys(PtyScreen& t, const std::string& k, int times) {
    for (int i = 0; i < times; ++i) Key(t, k);
  }
  // The value a settings row shows from column 23.
  static std::string Value(const PtyScreen& t, int row) {
    const std::string r = t.Row(row);
    return r.size() > 22 ? r.substr(22) : std::string();
  }
  // Presses k until the row's value begins with text (at most times).
  static bool KeyUntil(PtyScreen& t, const std::string& k, int row, const std::string& text, int times) {
    for (int i = 0; i < times && Value(t, row).rfind(text, 0) != 0; ++i) Key(t, k);
    return Value(t, row).rfind(text, 0) == 0;
  }
  static int Count(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(LettersE2E, NamesWithLettersAreTypedDottedReportedInByteOrderAndTheEuroIsRefused) {
  PtyScreen t;
  StartDataScreen(t, {"work"}, true);
  // Key 1 widened to 12 columns (Data Definition, the border of keys 1
  // and 2) and repeated keys shown as ditto dots (Operation Control).
  Key(t, xkey::F(10));
  ASSERT_TRUE(t.WaitForText("Data Definition")) << t.Text();
  Keys(t, xkey::Down, 2);
  Key(t, xkey::Enter);
  ASSERT_TRUE(t.WaitForRow(1, "Data Definition")) << t.Text();
  Keys(t, xkey::Down, 2);
  Keys(t, xkey::Right, 2);
  Key(t, xkey::Esc);
  Keys(t, xkey::Down, 2);
  Key(t, xkey::Enter);
  ASSERT_TRUE(t.WaitForRow(1, "Operation Control")) << t.Text();
  Key(t, xkey::Up);
  Key(t, xkey::Right);
  ASSERT_TRUE(t.WaitForRow(12, "Ditto dots")) << t.Text();
  Key(t, xkey::Esc);
  Key(t, xkey::Esc);
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();

  // The record opened at the start, and a second one with the same keys.
  for (int i = 0; i < 2; ++i) {
    if (i > 0) Key(t, xkey::F(5));
    t.Type("M\xc3\xbcller GmbH");
    Key(t, xkey::Enter);
    t.Type("Pe\xc3\xb1" "a");
    Key(t, xkey::Enter);
  }
  // (The screen reads back in code page 437: "\x81" is the u umlaut.)
  ASSERT_TRUE(t.WaitForRow(20, "M\x81ller GmbH Pe\xa4" "a")) << t.Text();
  Key(t, xkey::F(5));
  t.Type("Nagel");
  Key(t, xkey::Enter);
  const int bells = t.Bells();
  Key(t, "\xe2\x82\xac");  // the euro sign
  const std::string note = " cannot be stored; the data file holds the letters of code page 437";
  ASSERT_TRUE(t.WaitForRow(23, note)) << t.Text();
  EXPECT_EQ(t.Cell(23, static_cast<int>(t.Row(23).find(note))).glyph, U'\u20ac') << t.Text();
  EXPECT_EQ(t.Bells(), bells + 1);
  t.Type("x");
  Key(t, xkey::Enter);
  Key(t, xkey::F(5));
  t.Type("Muz");
  Key(t, xkey::Enter);
  // The second record's keys stand as dots under the first's.
  ASSERT_TRUE(t.WaitForRow(20, "Muz")) << t.Text();
  EXPECT_EQ(t.Row(17).substr(0, 16), "M\x81ller GmbH Pe\xa4" "a") << t.Text();
  EXPECT_EQ(t.Row(18).substr(0, 24), std::string(24, '\xfa')) << t.Text();
  EXPECT_EQ(t.Cell(18, 1).glyph, U'\u00b7');

  // Print: key 1 from "Muz" to "Nagel" into the report file. In byte order
  // "Müller GmbH" lies between them, after "Muz".
  Key(t, xkey::F(9));
  ASSERT_TRUE(t.WaitForRow(1, "Print")) << t.Text();
  // The bound moves over the values the records hold, in byte order.
  Key(t, xkey::End);
  ASSERT_TRUE(KeyUntil(t, xkey::Left, 2, "Nagel", 4)) << t.Text();
  Key(t, xkey::Left);
  EXPECT_EQ(Value(t, 2), "M\x81ller GmbH") << t.Text();
  Key(t, xkey::Left);
  EXPECT_EQ(Value(t, 2), "Muz") << t.Text();
  Key(t, xkey::Down);
  Key(t, xkey::Home);
  EXPECT_EQ(Value(t, 3), "Muz") << t.Text();
  Keys(t, xkey::Right, 2);
  EXPECT_EQ(Value(t, 3), "Nagel") << t.Text();
  Keys(t, xkey::Down, 17);
  ASSERT_TRUE(KeyUntil(t, xkey::Left, 20, "work.Rpt", 12)) << t.Text();
  Key(t, xkey::F(9));
  ASSERT_TRUE(t.WaitForRow(1, "Print")) << t.Text();
  Key(t, xkey::Esc);
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();

  const std::string report = kstest::FileBytes(Path("work.Rpt"));
  EXPECT_NE(report.find("From Muz To Nagel"), std::string::npos) << report;
  EXPECT_EQ(Count(report, "M\xc3\xbcller GmbH Pe\xc3\xb1" "a"), 1) << report;  // the repeat is blanked
  EXPECT_EQ(Count(report, "\nNagel       x"), 1) << report;
  EXPECT_EQ(Count(report, "\nMuz "), 1) << report;
  EXPECT_EQ(report.find("Willow"), std::string::npos) << report;
  // The data file holds the code page's bytes, 12 columns of key 1.
  const std::string data = kstest::FileBytes(Path("work.dat"));
  ASSERT_GT(data.size(), 8u * 80u);
  const std::string slots = data.substr(8 * 80);
  EXPECT_EQ(Count(slots, "M\x81ller GmbH Pe\xa4" "a   "), 2);
  EXPECT_EQ(Count(slots, "Nagel       x      "), 1);
  EXPECT_EQ(data.substr(3 * 80, 12), "Nagel       ");  // the range's high bound
}

}  // namespace
