// Help messages on rows 22 to 24, the manual on a second F1, the ending
// messages and the tidy-up of the help area.
#include <gtest/gtest.h>

#include "help_fixture_test.h"
#include "platform/keys.h"
#include "store/store.h"

using namespace ks;
using helpfix::HelpFixture;

// Runs ShowHelp and HelpTidy on the small HelpStore and checks both the screen rows and the
// settings bytes they share. A message is requested by its number in kHelpNumber; ShowHelp draws
// it, moves the number to kSavedHelpNumber and sets kHelpState to 's'. The next ShowHelp then
// opens the manual and puts the number back, so a third call shows the message again. HelpTidy
// acts on the state byte: 's' clears the rows, 'h' shows the pending message, a blank leaves them
// alone.
TEST(ShowHelp, ShowsTheMessageRecordsOnTheHelpRows) {
  kstest::World w;
  HelpFixture f = helpfix::UseHelpStore(w);
  for (int n : {1, 13, 97}) {
    SetByte(w.st.sb, pos::kHelpNumber, static_cast<uint8_t>(n));
    ShowHelp(w.st, w.pf);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(w.Row(21 + k), helpfix::MessageLine(n, k)) << n;
    EXPECT_EQ(GetByte(w.st.sb, pos::kHelpNumber), 0);
    EXPECT_EQ(GetByte(w.st.sb, pos::kSavedHelpNumber), n);
    EXPECT_EQ(GetByte(w.st.sb, pos::kHelpState), 's');
  }
  EXPECT_EQ(f.recs[f.H + 1], helpfix::Pad(helpfix::MessageLine(1, 1)));
}

TEST(ShowHelp, SecondF1OpensTheManualWhereItWasLeftAndRestoresTheMessage) {
  kstest::World w;
  HelpFixture f = helpfix::UseHelpStore(w);
  SetByte(w.st.sb, pos::kHelpNumber, 5);
  ShowHelp(w.st, w.pf);  // F1: message 5
  // Both keys are queued before the call because the manual reads them inside ShowHelp and returns
  // only at Esc.
  w.keys.Push(kKeyPgDn);
  w.keys.Push(kKeyEsc);
  ShowHelp(w.st, w.pf);  // F1 again: the manual from its start
  // The position is the record just above row 1. It starts at M and PgDn adds 22, so row 1 shows
  // record M + 23.
  EXPECT_EQ(w.Row(1), helpfix::Trim(f.recs[f.M + 23]));
  EXPECT_EQ(GetPair(w.st.sb, pos::kManualPosition), f.M + 22);
  EXPECT_EQ(GetByte(w.st.sb, pos::kHelpNumber), 5);
  EXPECT_EQ(GetByte(w.st.sb, pos::kSavedHelpNumber), 0);

  ShowHelp(w.st, w.pf);  // message 5 again
  EXPECT_EQ(w.Row(22), helpfix::MessageLine(5, 1));
  w.keys.Push(kKeyEsc);
  ShowHelp(w.st, w.pf);  // the manual where it was closed
  EXPECT_EQ(w.Row(1), helpfix::Trim(f.recs[f.M + 23]));
  EXPECT_EQ(GetByte(w.st.sb, pos::kHelpNumber), 5);
}

TEST(ShowHelp, ImplausibleDateMessagesBlinkAndEndTheProgram) {
  for (int n : {10, 58}) {
    kstest::World w;
    helpfix::UseHelpStore(w);
    SetByte(w.st.sb, pos::kHelpNumber, static_cast<uint8_t>(n));
    EXPECT_THROW(ShowHelp(w.st, w.pf), kstest::ProgramEnded) << n;
    EXPECT_EQ(w.Row(22), helpfix::MessageLine(n, 1));
    // Cells count from zero, so cells[21] is row 22 and cells[23] is row 24.
    EXPECT_TRUE(w.pf.screen.cells[21][0].blink);
    EXPECT_TRUE(w.pf.screen.cells[23][5].blink);
  }
}

TEST(HelpTidy, ClearsAShownMessageAndRedrawsTheBar) {
  kstest::World w;
  helpfix::UseHelpStore(w);
  // Both passes share one World, so the second also shows that a tidied area takes a new message.
  for (bool running : {false, true}) {
    SetByte(w.st.sb, pos::kRecordState, running ? 'o' : 'c');
    SetByte(w.st.sb, pos::kHelpNumber, 4);
    ShowHelp(w.st, w.pf);
    HelpTidy(w.st, w.pf);
    EXPECT_EQ(w.Row(22), "");
    EXPECT_EQ(w.Row(23), "");
    EXPECT_EQ(GetByte(w.st.sb, pos::kHelpState), ' ');
    std::string bar = w.Row(24) + w.Row(25);
    EXPECT_NE(bar.find("[F1]=Help"), std::string::npos);
    EXPECT_EQ(bar.find("[F8]=NewLine"), std::string::npos);
    EXPECT_EQ(bar.find("[F6]=Stop") != std::string::npos, running);
  }
}

TEST(HelpTidy, ShowsAPendingMessage) {
  kstest::World w;
  helpfix::UseHelpStore(w);
  SetByte(w.st.sb, pos::kHelpNumber, 12);
  SetByte(w.st.sb, pos::kHelpState, 'h');
  HelpTidy(w.st, w.pf);
  EXPECT_EQ(w.Row(22), helpfix::MessageLine(12, 1));
  EXPECT_EQ(GetByte(w.st.sb, pos::kHelpState), 's');
  SetByte(w.st.sb, pos::kHelpState, ' ');
  Locate(w.pf.screen, 22, 1);
  Print(w.pf.screen, helpfix::Pad("kept"));
  HelpTidy(w.st, w.pf);  // nothing showing, nothing pending
  EXPECT_EQ(w.Row(22), "kept");
}
