// The RecordRing: insert, remove, purge, the oldest-slot check and the sort.
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>

#include "store/store.h"
#include "support/fixture.h"

namespace {

using kstest::World;

// A record with a primary key, and a date and start time when day > 0.
void Put(ks::State& st, int slot, const std::string& key, int day, int start = 100) {
  kstest::PutRecord(st, slot, {.key1 = key, .date = day, .start = day > 0 ? start : 0, .pad = '\0'});
}

std::string Keys(const ks::State& st, int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) {
    std::string k = ks::GetField(st, i, ks::kFKey1);
    out += k.empty() || k[0] == '\0' ? '.' : k[0];
  }
  return out;
}

void Fill(World& w, const std::string& keys) {  // one slot per letter, '.' empty
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] != '.') Put(w.st, static_cast<int>(i) + 1, std::string(1, keys[i]), 0);
}

TEST(StoreRing, InsertRemovePurgeMoveTheSlots) {
  struct Case {
    const char* before;
    char op;
    int p;
    const char* after;
  } cases[] = {
      {"NABCD", 'i', 4, "ABCND"},  // the record built in slot 1 travels to p
      {"NABCD", 'i', 5, "ABCDN"},
      {"NABCD", 'i', 2, "ANBCD"},
      {"ABCDE", 'r', 3, ".ABDE"},  // the removed slot becomes slot 1
      {"....X", 'r', 5, "....."},
      {"ABCDE", 'r', 1, ".BCDE"},
      {"ABCDE", 'p', 3, "...DE"},
      {"ABCDE", 'p', 5, "....."},
  };
  for (const Case& c : cases) {
    World w;
    w.Defaults();
    w.st.slotCount = 5;
    Fill(w, c.before);
    ks::SetByte(w.st.sb, ks::pos::kChanged, ' ');
    if (c.op == 'i') ks::InsertAt(w.st, c.p);
    if (c.op == 'r') ks::RemoveAt(w.st, c.p);
    if (c.op == 'p') ks::PurgeThrough(w.st, c.p);
    EXPECT_EQ(Keys(w.st, 1, 5), c.after) << c.before << ' ' << c.op << c.p;
    EXPECT_NE(ks::GetByte(w.st.sb, ks::pos::kChanged), ' ');
  }
}

TEST(StoreRing, OutOfRangePositionsChangeNothing) {
  World w;
  w.Defaults();
  w.st.slotCount = 5;
  Fill(w, "ABCDE");
  ks::InsertAt(w.st, 6);
  ks::RemoveAt(w.st, 0);
  ks::RemoveAt(w.st, 501);
  ks::PurgeThrough(w.st, 0);
  EXPECT_EQ(Keys(w.st, 1, 5), "ABCDE");
  ks::PurgeThrough(w.st, 600);
  EXPECT_EQ(Keys(w.st, 1, 5), ".....");
}

TEST(StoreRing, OldestSlotCheckLooksAtSlotOnesDate) {
  World w;
  w.Defaults();
  EXPECT_FALSE(ks::OldestSlotInUse(w.st));
  Put(w.st, 1, "K", 0);
  EXPECT_FALSE(ks::OldestSlotInUse(w.st)) << "in use but without a date";
  ks::SetRecDate(w.st, 1, 17000);
  EXPECT_TRUE(ks::OldestSlotInUse(w.st));
}

void SetMarker(World& w) { ks::SetBytes(w.st.sb, ks::pos::kSortField1, "\x05\x06"); }

TEST(StoreRing, RingInOrderCostsOneQuickPassAndShowsNothing) {
  World w;
  w.Defaults();
  for (int i = 20; i <= 50; ++i) Put(w.st, i, "R", 17000 + i);
  SetMarker(w);
  ks::Cls(w.pf.screen);
  auto before = w.st.slot;
  ks::SortRing(w.st, w.pf);
  EXPECT_EQ(w.st.slot, before);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(w.Row(r), "") << r;
  // 18 empty slots among slots 2..50: 18 / 5 = 3.6 rounds to 4.
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kEmptySlots5), 4);
}

TEST(StoreRing, QuickPassNeverMovesDatelessRecordsButTheMainSortPutsThemFirst) {
  World w;
  w.Defaults();
  w.st.slotCount = 20;
  Put(w.st, 18, "A", 17005);
  Put(w.st, 19, "X", 0);
  Put(w.st, 20, "B", 17006);
  SetMarker(w);
  ks::SortRing(w.st, w.pf);
  EXPECT_EQ(Keys(w.st, 17, 20), ".AXB");

  ks::SetBytes(w.st.sb, ks::pos::kSortField1, "\x06\x07");
  ks::SortRing(w.st, w.pf);
  EXPECT_EQ(Keys(w.st, 16, 20), "..XAB");
}

// Records spread over the ring with empty slots between them (as a new
// file's samples are laid out) are gathered at the top by the next sort, so
// F5 reuses an empty slot rather than a record.
TEST(StoreRing, EmptySlotsBetweenRecordsAreGatheredAtTheLowEnd) {
  World w;
  w.Defaults();
  w.st.slotCount = 20;
  Put(w.st, 3, "A", 17005, 100);
  Put(w.st, 6, "B", 17005, 200);
  Put(w.st, 9, "C", 17005, 300);
  Put(w.st, 12, "D", 17005, 400);
  SetMarker(w);
  ks::SortRing(w.st, w.pf);
  EXPECT_EQ(Keys(w.st, 1, 20), "................ABCD");
  EXPECT_FALSE(ks::OldestSlotInUse(w.st));
  auto before = w.st.slot;
  SetMarker(w);
  ks::SortRing(w.st, w.pf);  // now in order: the quick pass leaves it alone
  EXPECT_EQ(w.st.slot, before);
}

TEST(StoreRing, NewRecordOutOfOrderIsSortedAndTheSortIsShown) {
  World w;
  w.Defaults();
  for (int i = 40; i <= 49; ++i) Put(w.st, i, std::string(1, char('a' + i - 40)), 17000 + i);
  Put(w.st, 50, "Z", 17041, 50);  // same day as slot 41, earlier start
  SetMarker(w);
  ks::Cls(w.pf.screen);
  ks::Locate(w.pf.screen, 5, 1);
  ks::Print(w.pf.screen, "a row of the list");
  ks::SortRing(w.st, w.pf);
  EXPECT_EQ(Keys(w.st, 39, 50), ".aZbcdefghij");
  EXPECT_EQ(w.Row(10), std::string(31, ' ') + "Sorting records");
  EXPECT_EQ(w.Row(11).size(), 42u);
  EXPECT_EQ(w.Row(11).back(), '%');
  EXPECT_EQ(w.Row(5), "") << "the list rows are cleared";

  // Under "/X" the same sort draws nothing.
  World q;
  q.Defaults();
  q.st.sw.quiet = true;
  Put(q.st, 49, "B", 17002);
  Put(q.st, 50, "A", 17001);
  ks::Cls(q.pf.screen);
  ks::SortRing(q.st, q.pf);
  EXPECT_EQ(Keys(q.st, 49, 50), "AB");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(q.Row(r), "") << r;
}

// The progress shown during the sort rounds a half to even, exactly: with
// 40 slots every odd count of unsorted slots lands on a half.
TEST(StoreRing, SortProgressRoundsHalfToEven) {
  EXPECT_EQ(ks::SortProgressText(37, 40), " 92%");  // 92.5
  EXPECT_EQ(ks::SortProgressText(39, 40), " 98%");  // 97.5
  EXPECT_EQ(ks::SortProgressText(1, 200), "  0%");  // 0.5
  EXPECT_EQ(ks::SortProgressText(3, 200), "  2%");  // 1.5
  EXPECT_EQ(ks::SortProgressText(1, 3), " 33%");
  EXPECT_EQ(ks::SortProgressText(2, 3), " 67%");
}

// The main sort against a plain sort of the same keys.
TEST(StoreRing, MainSortOrdersByTheChosenKeys) {
  struct Case {
    const char* fields;
    int n;
  } cases[] = {{"\x06\x07", 500}, {"\x01\x02", 500}, {"\x02\x00", 137}, {"\x03\x03", 20}};
  std::mt19937 rng(3);
  for (const Case& c : cases) {
    World w;
    w.Defaults();
    w.st.slotCount = c.n;
    for (int i = 1; i <= c.n; ++i) {
      if (rng() % 5 == 0) continue;  // some empty
      ks::State& st = w.st;
      Put(st, i, std::string(1, char('A' + rng() % 6)), rng() % 4 ? 17000 + int(rng() % 30) : 0,
          1 + int(rng() % 4000));
      ks::SetField(st, i, ks::kFKey2, std::string(1, char('a' + rng() % 6)));
    }
    ks::SetBytes(w.st.sb, ks::pos::kSortField1, std::string(c.fields, 2));
    auto expected = std::vector<std::string>(w.st.slot.begin() + 1, w.st.slot.begin() + 1 + c.n);
    ks::SortRing(w.st, w.pf);
    // The key of the choice rules for these fields.
    int r = c.fields[0], s = c.fields[1], t = 1;
    if (r < 1 || r > 4) r = 6;
    if (s < 1 || s > 4) s = 6;
    if (r == s) s = 6;
    if (r == 6 && s == 6) s = 7;
    if (r != 6 && s != 6) t = 6;
    if (s == 6) t = 7;
    ks::State& st = w.st;
    auto key = [&](const std::string& rec) {
      st.slot[0] = rec;
      return ks::GetField(st, 0, r) + ks::GetField(st, 0, s) + rec.substr(ks::FieldAttr(st, t, ks::kFtRecPos) - 1, 6);
    };
    std::vector<std::string> sortedKeys, gotKeys;
    for (auto& e : expected) sortedKeys.push_back(key(e));
    std::sort(sortedKeys.begin(), sortedKeys.end());
    for (int i = 1; i <= c.n; ++i) gotKeys.push_back(key(w.st.slot[i]));
    EXPECT_EQ(gotKeys, sortedKeys) << int(c.fields[0]) << "," << int(c.fields[1]);
    auto got = std::vector<std::string>(w.st.slot.begin() + 1, w.st.slot.begin() + 1 + c.n);
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << "the same records, only moved";
  }
}

}  // namespace

namespace {

// A ring of n records, each later than the one below it, in order.
void FillInOrder(World& w, int n) {
  w.Defaults();
  w.st.slotCount = n;
  ks::SetByte(w.st.sb, ks::pos::kRecordCount5, static_cast<uint8_t>(n / 5));
  ks::BuildFieldTable(w.st);
  if (w.st.slot.size() < static_cast<size_t>(n) + 1) w.st.slot.resize(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) Put(w.st, i, "K" + std::to_string(i), 17000 + i / 7, 100 + (i % 7) * 50);
}

}  // namespace

// A ring in order but for a few slots goes back to the one order it has:
// the newest record in the oldest slot (a full ring's new record before the
// sort), the oldest on top, one from the middle moved either way, two
// swapped far apart, and a ring turned upside down.
TEST(StoreRing, RingOutOfOrderByAFewSlotsComesBackInOrder) {
  struct Case {
    const char* what;
    int n;
    std::function<void(std::vector<std::string>&)> disturb;
  };
  auto moveTo = [](std::vector<std::string>& s, size_t from, size_t to) {
    std::string r = s[from];
    s.erase(s.begin() + static_cast<long>(from));
    s.insert(s.begin() + static_cast<long>(to), r);
  };
  const Case cases[] = {
      {"newest in slot 1", 1275, [&](auto& s) { moveTo(s, 1274, 0); }},
      {"oldest on top", 500, [&](auto& s) { moveTo(s, 0, 499); }},
      {"one from the middle down", 500, [&](auto& s) { moveTo(s, 300, 10); }},
      {"one from the middle up", 500, [&](auto& s) { moveTo(s, 10, 300); }},
      {"two swapped", 500, [](auto& s) { std::swap(s[3], s[480]); }},
      {"upside down", 500, [](auto& s) { std::reverse(s.begin(), s.end()); }},
  };
  for (const Case& c : cases) {
    World w;
    FillInOrder(w, c.n);
    const std::vector<std::string> inOrder(w.st.slot.begin() + 1, w.st.slot.begin() + 1 + c.n);
    std::vector<std::string> mixed = inOrder;
    c.disturb(mixed);
    std::copy(mixed.begin(), mixed.end(), w.st.slot.begin() + 1);
    ks::SortRing(w.st, w.pf);
    EXPECT_TRUE(std::equal(inOrder.begin(), inOrder.end(), w.st.slot.begin() + 1)) << c.what;
  }
}
