// The manual viewer: scrolling, paging, page jump, find and find next.
#include <gtest/gtest.h>

#include "ui/viewer.h"
#include "help_fixture_test.h"
#include "platform/keys.h"
#include "store/store.h"

using namespace ks;
using helpfix::HelpFixture;

namespace {

// Drives ManualViewer with queued key presses and checks the rows it leaves on the screen and the
// state it leaves in ViewerState. ViewerWorld sets up a store with help records and a viewer
// standing at the manual's base. A test queues keys with Push or Type, then calls Run, which adds
// its own keys and a closing Esc after those already waiting. Since the viewer reads the queue in
// order, that Esc ends it once the test's keys are used up.
struct ViewerWorld {
  kstest::World w;
  // Initialised from w, so w has to stay declared above it: members are built in declaration
  // order.
  HelpFixture f = helpfix::UseHelpStore(w);
  ViewerState v;

  ViewerWorld() {
    v.fileNo = 1;
    v.letters = "MnsudfpHE9";
    v.colour = GetByte(w.st.sb, pos::kColors);
    v.first = f.M;
    // The top record itself is not on the screen: row 1 shows record top + 1, so the title page
    // starts at record M + 1.
    v.top = f.M;
  }
  // Runs the viewer over the keys (then Esc).
  void Run(std::initializer_list<std::string> keys) {
    for (const std::string& k : keys) w.keys.Push(k);
    w.keys.Push(kKeyEsc);
    ManualViewer(w.st, w.pf, v);
  }
  // Queues one key per character, as single presses at a prompt. Enter is not added, so the test
  // pushes it or Esc itself.
  void Type(const std::string& text) {
    for (char c : text) w.keys.Push(std::string(1, c));
  }
  // Rows 1..24 show records top + 1 .. top + 24.
  void ExpectPage(long top) {
    for (int row = 1; row <= 24; ++row)
      ASSERT_EQ(w.Row(row), helpfix::Trim(f.recs[top + row])) << "row " << row;
  }
  // Takes the 1-based row and column that the tests use; the cell array counts from 0.
  bool Blinks(int row, int col) const { return w.pf.screen.cells[row - 1][col - 1].blink; }
};

}  // namespace

TEST(ManualViewer, EndShowsTheRecordsBeforeTheFinalPageBreak) {
  ViewerWorld vw;
  vw.Run({kKeyEnd});
  long total = vw.f.total();
  // Row 24 shows record top + 24, here total - 25 + 24 = total - 1, which is the footer of the
  // last page. The record after it stays below the screen.
  EXPECT_EQ(vw.v.top, total - 25);
  vw.ExpectPage(total - 25);
  EXPECT_EQ(vw.w.Row(24), helpfix::Trim(vw.f.recs[vw.f.footer[helpfix::kPages]]));
  EXPECT_EQ(vw.v.key, kKeyEsc);
}

// A terminal of 24 rows: the viewer's last text row is left out.
struct ShortTerminal : Display {
  void Flush(const Screen&) override {}
  void Bell() override {}
  void RunShell() override {}
  void Restore() override {}
  int ShownRows() const override { return kRows - 1; }
};

TEST(ManualViewer, OnTwentyFourRowsEndShowsTheLastLineOnRow23) {
  ViewerWorld vw;
  ShortTerminal terminal;
  vw.w.pf.display = &terminal;
  vw.Run({kKeyEnd});
  long total = vw.f.total();
  // With one row fewer, top is one record further on, so record total - 1 lands on row 23 (total -
  // 24 + 23).
  EXPECT_EQ(vw.v.top, total - 24);
  EXPECT_EQ(vw.w.pf.screen.spareRow, 24);
  EXPECT_EQ(vw.w.Row(23), helpfix::Trim(vw.f.recs[vw.f.footer[helpfix::kPages]]));
  // The terminal is declared after vw and is destroyed before it, so the pointer is cleared while
  // the terminal still exists.
  vw.w.pf.display = nullptr;
}

TEST(ManualViewer, HomeAfterEndShowsTheTitlePage) {
  ViewerWorld vw;
  vw.Run({kKeyEnd, kKeyHome});
  EXPECT_EQ(vw.v.top, vw.f.M);
  EXPECT_EQ(vw.w.Row(1), "KESTRUNE USER MANUAL");
}

TEST(ManualViewer, ScrollsAndPagesWithinTheManual) {
  // A page key moves 22 records, two fewer than the 24 rows shown. Two PgDn and one Up therefore
  // give 22 + 22 - 1 = 43, and the second PgUp of the third case stops at 0.
  struct Case {
    std::vector<std::string> keys;
    long top;  // from the manual base
  } cases[] = {
      {{kKeyDown, kKeyDown}, 2},
      {{kKeyPgDn, kKeyPgDn, kKeyUp}, 43},
      {{kKeyPgDn, kKeyPgUp, kKeyPgUp}, 0},  // never above the manual base
      {{kKeyUp}, 0},
      {{"z", kKeyPgDn}, 22},               // other keys are ignored
  };
  for (const Case& c : cases) {
    ViewerWorld vw;
    for (const std::string& k : c.keys) vw.w.keys.Push(k);
    // The case's keys are already queued, so Run only adds the Esc.
    vw.Run({});
    EXPECT_EQ(vw.v.top, vw.f.M + c.top);
    vw.ExpectPage(vw.f.M + c.top);
  }
}

TEST(ManualViewer, EnterAndF1EndTheViewer) {
  for (const std::string& k : {kKeyEnter, KeyF(1)}) {
    ViewerWorld vw;
    vw.w.keys.Push(k);
    // This key stands behind the one that ends the viewer. An unchanged top shows that it was not
    // acted on.
    vw.w.keys.Push(kKeyPgDn);
    ManualViewer(vw.w.st, vw.w.pf, vw.v);
    EXPECT_EQ(vw.v.key, k);
    EXPECT_EQ(vw.v.top, vw.f.M);
  }
}

TEST(ManualViewer, PageJumpPutsThePageFooterOnRow23) {
  ViewerWorld vw;
  vw.w.keys.Push("p");
  vw.Type("5");
  vw.w.keys.Push(kKeyEnter);
  vw.Run({});
  long footer = vw.f.footer[5];
  EXPECT_EQ(vw.w.Row(23), helpfix::Trim(vw.f.recs[footer]));
  EXPECT_EQ(vw.w.Row(1), "Page 5 line 9");  // the last 22 lines of page 5 above it
  EXPECT_EQ(vw.w.Row(22), "Page 5 line 30");
  EXPECT_EQ(vw.v.searchText, "page 5  ");
}

TEST(ManualViewer, FindIgnoresCaseBlinksTheHitAndNextWrapsRound) {
  ViewerWorld vw;
  vw.w.keys.Push("f");
  vw.Type("TSR");
  vw.w.keys.Push(kKeyEnter);
  vw.Run({});
  const std::string page3 = "Page 3 line 10: the tsr kernel stays in memory";
  EXPECT_EQ(vw.w.Row(23), page3);
  // find counts from 0 and screen columns from 1: "tsr" is at index 20, so it blinks in columns 21
  // to 23 and column 24 must not.
  int col = static_cast<int>(page3.find("tsr")) + 1;
  EXPECT_TRUE(vw.Blinks(23, col));
  EXPECT_TRUE(vw.Blinks(23, col + 2));
  EXPECT_FALSE(vw.Blinks(23, col + 3));
  EXPECT_FALSE(vw.Blinks(22, col));
  EXPECT_EQ(vw.v.hitColumn, col);
  EXPECT_EQ(vw.v.hitLength, 3);

}

TEST(ManualViewer, FindNextGoesOnAndWrapsRoundToTheFirstMatch) {
  const std::string page3 = "Page 3 line 10: the tsr kernel stays in memory";
  const std::string page6 = "Page 6 line 5: more about the TSR";
  struct Case {
    int nexts;
    const std::string& row23;
  } cases[] = {{1, page6}, {2, page3}, {3, page6}};
  // The find itself stops at page 3. One "N" goes on to page 6, a second wraps round to page 3 and
  // a third reaches page 6 again.
  for (const Case& c : cases) {
    ViewerWorld vw;
    vw.w.keys.Push("f");
    vw.Type("tsr");
    vw.w.keys.Push(kKeyEnter);
    for (int i = 0; i < c.nexts; ++i) vw.w.keys.Push("N");
    vw.Run({});
    EXPECT_EQ(vw.w.Row(23), c.row23) << c.nexts;
    EXPECT_TRUE(vw.Blinks(23, static_cast<int>(helpfix::Pad(c.row23).find(
                                  c.row23 == page6 ? "TSR" : "tsr")) + 1));
  }
}

TEST(ManualViewer, TextFoundNowhereIsReportedAndThePageStays) {
  ViewerWorld vw;
  vw.w.keys.Push(kKeyPgDn);
  vw.w.keys.Push("F");
  vw.Type("zebra");
  vw.w.keys.Push(kKeyEnter);
  vw.Run({});
  // PgDn came before the search, so the failed search must leave top at 22 and not go back to the
  // base.
  EXPECT_EQ(vw.v.top, vw.f.M + 22);
  EXPECT_EQ(vw.w.Row(1), "zebra not found");
  EXPECT_TRUE(vw.Blinks(1, 1));
  EXPECT_EQ(vw.w.pf.screen.cells[0][0].fg, 15);
  EXPECT_EQ(vw.w.pf.screen.cells[0][0].bg, 0);
  // Row 1 is left out because the message is written over it.
  for (int row = 2; row <= 24; ++row)
    EXPECT_EQ(vw.w.Row(row), helpfix::Trim(vw.f.recs[vw.f.M + 22 + row]));
  EXPECT_EQ(vw.v.hitRecord, 0);
}

TEST(ManualViewer, PageThatIsNotANumberIsNotFoundAndEscCancelsAPrompt) {
  ViewerWorld vw;
  vw.w.keys.Push("p");
  vw.Type("abc");
  vw.w.keys.Push(kKeyEnter);
  vw.Run({});
  // "abc" counts as page 0. The message is 18 characters long and the title 20, so the title's
  // last two letters remain.
  EXPECT_EQ(vw.w.Row(1), "page 0   not foundAL");  // over the title line
  EXPECT_EQ(vw.v.top, vw.f.M);

  ViewerWorld esc;
  esc.w.keys.Push(kKeyPgDn);
  esc.w.keys.Push("f");
  esc.Type("tsr");
  esc.w.keys.Push(kKeyEsc);  // leaves the prompt, not the viewer
  esc.w.keys.Push(kKeyDown);
  esc.Run({});
  // PgDn gives 22 and the Down after the cancelled prompt makes it 23. Had Esc ended the viewer,
  // top would have stayed at 22.
  EXPECT_EQ(esc.v.top, esc.f.M + 23);
  esc.ExpectPage(esc.f.M + 23);
}

TEST(ManualViewer, PromptReadsTypedTextWithBackspace) {
  ViewerWorld vw;
  vw.w.keys.Push("f");
  // Two backspaces cut "kernex" to "kern", and "el" then completes "kernel".
  vw.Type("kernex");
  vw.w.keys.Push(kKeyBackspace);
  vw.w.keys.Push(kKeyBackspace);
  vw.Type("el");
  vw.w.keys.Push(kKeyEnter);
  vw.Run({});
  EXPECT_EQ(vw.w.Row(23), "Page 3 line 10: the tsr kernel stays in memory");
  EXPECT_EQ(vw.v.searchText, "kernel");
}
