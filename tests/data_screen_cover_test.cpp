// What stands over the data screen and what the key bar says: an unstored
// edit is kept when the manual (or another screen) draws over the rows, and
// the bar shows the F7 safety whenever it is armed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/kestrune.h"
#include "app_fixture_test.h"
#include "help_fixture_test.h"
#include "platform/keys.h"
#include "datascreen/datascreen.h"
#include "store/store.h"

using namespace ks;

namespace {

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Runs the whole program on the headless screen with these keys after
// start-up (the record opened at start is current, the cursor on key 1).
std::vector<std::string> KeysOfStoredRecords(apptest::StartWorld& w, std::vector<std::string> keys) {
  w.beforeLoop = [&w, keys] {
    for (const std::string& k : keys) w.keys.Push(k);
  };
  EXPECT_EQ(w.Run({w.Path("work")}), 0);
  std::vector<std::string> found;
  for (const std::string& s : apptest::Slots(kstest::FileBytes(w.Path("work.dat"))))
    if (s.find_first_not_of('\0') != std::string::npos) found.push_back(Trimmed(s.substr(0, 10)));
  return found;
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
  for (const std::string& x : v)
    if (x == s) return true;
  return false;
}

TEST(CoveredDataScreen, EditTypedBeforeTheManualIsStoredNotTheManualsText) {
  // Key field and remarks: F1 shows the field's message, F1 again opens
  // the manual over the rows, Esc comes back, Esc quits.
  {
    apptest::StartWorld w;
    std::vector<std::string> keys = {"Z", "o", "r", "k", KeyF(1), KeyF(1), kKeyEsc, kKeyEsc};
    EXPECT_TRUE(Has(KeysOfStoredRecords(w, keys), "Zork"));
  }
  {
    apptest::StartWorld w;
    std::vector<std::string> keys = {"Z", "o", "r", "k", kKeyEnter, kKeyEnter, kKeyEnter};
    for (char c : std::string("Notes")) keys.push_back(std::string(1, c));
    for (const std::string& k : {KeyF(1), KeyF(1), std::string(kKeyEsc), std::string(kKeyEsc)})
      keys.push_back(k);
    w.beforeLoop = [&w, keys] {
      for (const std::string& k : keys) w.keys.Push(k);
    };
    ASSERT_EQ(w.Run({w.Path("work")}), 0);
    int found = 0;
    for (const std::string& s : apptest::Slots(kstest::FileBytes(w.Path("work.dat"))))
      if (Trimmed(s.substr(0, 10)) == "Zork") {
        ++found;
        int at = FieldAttr(w.st, kFUser, kFtRecPos), len = FieldAttr(w.st, kFUser, kFtRecLen);
        EXPECT_EQ(Trimmed(s.substr(static_cast<size_t>(at - 1), static_cast<size_t>(len))), "Notes");
      }
    EXPECT_EQ(found, 1);
  }
}

TEST(CoveredDataScreen, RefusedDateKeepsTheDataScreenAndItsMessage) {
  kstest::World w;
  helpfix::UseHelpStore(w);
  SetByte(w.st.sb, pos::kWarningSounds, 'y');
  kstest::PutRecord(w.st, 50, {.date = kstest::kToday, .start = kstest::T(8, 0), .pad = '\0'});
  SetCurrentIndex(w.st, 50);
  SetByte(w.st.sb, pos::kRedraw, 'r');
  SetByte(w.st.sb, pos::kCurrentField, kFDate);
  SetByte(w.st.sb, pos::kCursorCol, static_cast<uint8_t>(FieldAttr(w.st, kFDate, kFtStart)));
  RefreshScreen(w.st, w.pf);
  for (char c : std::string("99/99")) {
    if (c == '/') SeparatorKey(w.st, w.pf);
    else TypeChar(w.st, w.pf, std::string(1, c));
  }
  SetByte(w.st.sb, pos::kHelpNumber, 0);  // the next F1 would open the manual
  w.keys.Push(kKeyEsc);                   // for the manual, were it opened
  DispatchKey(w.st, w.pf, KeyF(1));
  // The store refused the date: its message is shown, the manual is not.
  EXPECT_EQ(w.keys.queue.size(), 1u);
  EXPECT_EQ(GetByte(w.st.sb, pos::kSavedHelpNumber), 12);
  EXPECT_EQ(w.Row(22), helpfix::MessageLine(12, 1));
  EXPECT_EQ(RecDate(w.st, 50), kstest::kToday);
  EXPECT_EQ(GetByte(w.st.sb, pos::kEditedField), 0);
}

// After F7 has armed the safety, every key that redraws the bar either
// shows the armed state or has put the safety back.
TEST(SafetyBar, ShowsTheArmedSafetyAfterEveryKey) {
  struct Path {
    const char* what;
    std::vector<std::string> keys;  // after F7
  };
  const std::vector<Path> paths = {
      {"F6 stops the running record", {KeyF(6)}},
      {"Enter stores a field while a message shows", {kKeyEnter}},
      {"F1 shows a message", {KeyF(1)}},
      {"F1 twice opens the manual", {KeyF(1), KeyF(1)}},
      {"Tab and Shift-Tab in a key", {kKeyTab, kKeyShiftTab}},
      {"typing and Del", {"x", kKeyDel}},
      {"Down moves away", {kKeyDown}},
  };
  for (const Path& p : paths) {
    kstest::World w;
    helpfix::UseHelpStore(w);
    for (int i = 48; i <= 50; ++i) {
      kstest::PutRecord(w.st, i, {.key1 = std::string(1, static_cast<char>('A' + i - 48)),
                                  .date = kstest::kToday, .start = kstest::T(8, 0) + 90 * (i - 48),
                                  .stop = i < 50 ? kstest::T(8, 0) + 90 * (i - 47) : 0, .pad = '\0'});
    }
    SetCurrentIndex(w.st, 49);
    SetByte(w.st.sb, pos::kRedraw, 'r');
    RefreshScreen(w.st, w.pf);
    ShowHelpNow(w.st, w.pf, 13);  // a message on the help rows
    DispatchKey(w.st, w.pf, KeyF(7));
    ASSERT_EQ(GetByte(w.st.sb, pos::kF7Safety), 'd') << p.what;
    for (const std::string& k : p.keys) {
      w.keys.Push(kKeyEsc);  // leaves the manual when it opens
      DispatchKey(w.st, w.pf, k);
      w.keys.queue.clear();
      bool armed = GetByte(w.st.sb, pos::kF7Safety) == 'd';
      bool barSaysDelete = w.Row(25).find("[F7]=Delete") != std::string::npos;
      bool barSaysSafety = w.Row(25).find("[F7]=Safety") != std::string::npos;
      EXPECT_EQ(barSaysDelete, armed) << p.what << ": " << w.Row(25);
      EXPECT_EQ(barSaysSafety, !armed) << p.what << ": " << w.Row(25);
    }
  }
}

}  // namespace
