// Random keys on every option screen: whatever is typed, each row keeps a
// value its editor can show, and the key-field layout stays whole.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "options/options.h"
#include "options_fixture_test.h"

using namespace ks;

namespace {

// Built once on first use. Esc is left out, so no random pick asks a screen to close.
const std::vector<std::string>& Keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k = {kKeyUp,  kKeyDown, kKeyLeft, kKeyRight,    kKeyHome, kKeyEnd,
                                  kKeyDel, kKeyIns,  kKeyTab,  kKeyBackspace, kKeyEnter, KeyF(2),
                                  KeyF(9), kKeyPgUp};
    for (const char* s : {"0", "3", "9", "-", " ", "a", "~", "\x07", "\x7f", "\xb1"}) k.push_back(s);
    return k;
  }();
  return keys;
}

// Line rows are not checked. The record count and key layout are checked whichever screen ran.
void ExpectWhole(const State& st, const ScreenDesc& desc, unsigned seed) {
  for (const RowDesc& row : desc.rows) {
    if (row.kind == RowKind::kChooser) {
      std::vector<ListEntry> list = OptionList(st, row.list);
      uint8_t v = GetByte(st.sb, row.at);
      // The entry found must carry the very byte stored, so a lookup that settles on another entry
      // fails.
      EXPECT_EQ(list[static_cast<size_t>(FindEntry(list, v))].code, v)
          << desc.title << " row " << row.row << " seed " << seed;
    } else if (row.kind == RowKind::kStepper) {
      int v = GetByte(st.sb, row.at);
      EXPECT_TRUE(v >= row.min && v <= row.max) << desc.title << " row " << row.row << " " << v;
    }
  }
  // The byte holds a fifth of the count: 4 means 20 slots.
  int count = 5 * GetByte(st.sb, pos::kRecordCount5);
  EXPECT_TRUE(count >= RecordCountMinimum(st) && count <= kMaxSlots) << count;
  KeyLayout l = ReadLayout(st);
  EXPECT_GE(l.length[1], 1) << seed;
  // Moving a border only trades columns between neighbours: 10+9+5+26 becomes 11+8+5+26, still 50.
  EXPECT_EQ(l.length[1] + l.length[2] + l.length[3] + l.length[4], 50) << seed;
  for (int k = 1; k <= 4; ++k) {
    EXPECT_GE(l.length[k], 0);
    // A separator may stand one column outside its field: columns 1 to 10 allow 0 to 11.
    EXPECT_TRUE(l.sepCol[k] >= l.FirstCol(k) - 1 && l.sepCol[k] <= l.LastCol(k) + 1) << "field " << k << " seed " << seed;
    // The field table is not rebuilt here, so a layout edit that left it stale fails.
    EXPECT_EQ(FieldAttr(st, k, kFtStart), l.FirstCol(k));
    EXPECT_EQ(FieldAttr(st, k, kFtRecLen), l.length[k]);
  }
}

TEST(OptionsMonkey, EveryScreenKeepsItsValuesWhole) {
  const ScreenDesc* screens[] = {&OperationControlScreen(), &DateTimeScreen(),
                                 &DataDefinitionScreen(), &TsrControlScreen()};
  for (unsigned seed = 1; seed <= 12; ++seed) {
    // The four screens share this world, so each starts from the settings and any unread keys the
    // one before left.
    optfix::OptionWorld o;
    std::mt19937 rng(seed);
    for (int i = 0; i < 7; ++i) o.st.slot[static_cast<size_t>(44 + i)].replace(0, 1, "K");
    for (const ScreenDesc* desc : screens) {
      // The standard fixes mt19937's output, so a reported seed replays the same keys.
      for (int i = 0; i < 300; ++i) o.keys.Keys({Keys()[rng() % Keys().size()]});
      // Sometimes two keys at once, as typed ahead.
      o.keys.Together({kKeyRight, "x"});
      o.keys.Keys({kKeyEsc});
      // The final Esc leaves even without a hot key (the check still runs).
      ScreenDesc leaving = *desc;
      // Once the queue is empty, Wait keeps answering Esc, so a hook that went on refusing would
      // loop forever.
      if (leaving.mayLeave)
        leaving.mayLeave = [](State& s, Platform& p) { return HotKeyChosen(s, p) || true; };
      RowScreen run;
      run.memo = GetByte(o.st.sb, pos::kBillingRate);
      RunRowScreen(o.st, o.pf, leaving, run);
      ExpectWhole(o.st, *desc, seed);
    }
  }
}

}  // namespace
