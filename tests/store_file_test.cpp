// Loading and storing the data file: a fixture file built from the layout,
// byte-exact round trips, record count limits, failures that keep the old
// file, and damaged files.
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>

#include "store/store.h"
#include "support/fixture.h"
#include "support/memory_file_system.h"
#include "ui/ui.h"

namespace {

using kstest::ProgramEnded;
using kstest::World;

void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Rec80(std::string s, char fill = ' ') {
  s.resize(80, fill);
  return s;
}

// A record in use: keys, remarks, expense, date, start, stop, elapsed.
std::string MakeRecord(const std::string& key1, int day, int start, int stop) {
  return kstest::PackedRecord({.key1 = key1, .date = day, .start = start, .stop = stop, .expense = 12.5f,
                               .total = stop > start ? stop - start : 0});
}

// The headers a test file starts from: a stored file's own bytes, with the
// values every start rewrites already in place.
std::array<std::string, 9> StoredHeaders(World& w) {
  w.Defaults();
  std::array<std::string, 9> h;
  for (int k = 1; k <= 8; ++k) h[k] = Rec80(w.st.sb.h[k]);
  h[1] = w.st.sb.h[1];
  ks::SetByte(w.st.sb, ks::pos::kVideoMode, 3);
  h[1] = w.st.sb.h[1];
  return h;
}

std::string Join(const std::array<std::string, 9>& h, const std::vector<std::string>& slots) {
  std::string f;
  for (int k = 1; k <= 8; ++k) f += h[k];
  for (const std::string& s : slots) f += Rec80(s, '\0');
  return f;
}

void Load(World& w) {
  w.st.baseName = w.Path("kestrune");
  ks::OpenForChanging(w.st, w.pf);
}

// Names in the test's directory that a store's new file would have.
std::vector<std::string> NewFilesLeft(World& w) {
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(w.dir)) {
    std::string n = e.path().filename().string();
    if (n.find(".tmp") != std::string::npos) left.push_back(n);
  }
  return left;
}

mode_t ModeOf(const std::string& path) {
  struct stat sb;
  return stat(path.c_str(), &sb) == 0 ? sb.st_mode & 07777 : 0;
}

ino_t InodeOf(const std::string& path) {
  struct stat sb;
  return stat(path.c_str(), &sb) == 0 ? sb.st_ino : 0;
}

TEST(StoreFile, FixtureFileLoadsToItsSettingsAndRecords) {
  World w;
  auto h = StoredHeaders(w);
  h[1][30] = 6;          // 1:31: 30 slots
  h[1][4] = 12;          // 1:5: primary key width
  h[1][78] = 9;          // 1:79 from another build: ignored
  h[1][3] = 'x';         // 1:4 is reset at every start
  h[1][71] = 'q';        // 1:72 as well
  h[2] = Rec80("someone/else");
  h[5] = Rec80("  Client     Job");
  h[6] = Rec80("Jane Doe");
  h[7] = Rec80("junk");
  std::vector<std::string> slots(20, std::string(80, '\0'));  // fewer than 30
  slots[0] = MakeRecord("Oldest", 17000, 100, 200) + std::string(18, 'X');
  slots[19] = MakeRecord("Newest", 17001, 300, 0);
  Spit(w.Path("kestrune.dat"), Join(h, slots));

  Load(w);
  EXPECT_FALSE(w.st.newFile);
  EXPECT_EQ(w.st.slotCount, 30);
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kKey1Width), 12);
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kHeaderCount), 8);
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kReserved4), ' ');
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kReserved72), 0);
  EXPECT_EQ(w.st.sb.h[2], w.Path("kestrune")) << "string 2 is never read back";
  EXPECT_EQ(w.st.sb.h[5], "  Client     Job");
  EXPECT_EQ(w.st.sb.h[6], "Jane Doe");
  EXPECT_EQ(w.st.sb.h[7], std::string(6, '\0'));
  EXPECT_EQ(w.st.sb.h[1].size(), 80u);
  EXPECT_EQ(w.st.slot[1], slots[0].substr(0, 62));
  EXPECT_EQ(w.st.slot[20], slots[19].substr(0, 62));
  EXPECT_EQ(ks::RecDate(w.st, 1), 17000);
  EXPECT_EQ(ks::RecStart(w.st, 20), 300);
  EXPECT_EQ(ks::GetField(w.st, 20, ks::kFKey1), "Newest      ");  // the 12-wide key
  for (int i = 21; i <= 30; ++i) EXPECT_EQ(w.st.slot[i], ks::EmptyRecord()) << i;
  EXPECT_EQ(w.Row(1), "   30");  // the progress count
}

TEST(StoreFile, LoadThenStoreReproducesTheFile) {
  World w;
  auto h = StoredHeaders(w);
  std::vector<std::string> slots(50, std::string(80, '\0'));
  slots[10] = MakeRecord("Alpha", 17000, 100, 200);
  slots[49] = MakeRecord("Beta", 17002, 50, 0);
  slots[49][49] = '\0';  // a NUL at position 50 stays as it is
  std::string extra = "tail";  // less than a record: no slot
  std::string original = Join(h, slots) + extra;
  Spit(w.Path("kestrune.dat"), original);

  Load(w);
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  EXPECT_EQ(kstest::FileBytes(w.Path("kestrune.dat")), original);
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kChanged), ' ');
  EXPECT_FALSE(ks::FileIsOpen(w.pf.files, 3));
  EXPECT_EQ(NewFilesLeft(w), std::vector<std::string>());
  // The store-start and store-done texts share one line.
  bool shown = false;
  for (int r = 1; r <= 25; ++r)
    shown |= w.Row(r) == std::string(ks::kStoreStartText) + ks::kStoreDoneText;
  EXPECT_TRUE(shown);
}

TEST(StoreFile, StoreBlanksNulsInTheTextOfRecordsInUse) {
  World w;
  w.Defaults();
  ks::SetRecDate(w.st, 50, 17000);
  ks::SetField(w.st, 50, ks::kFKey1, "ab");
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  std::string f = kstest::FileBytes(w.Path("kestrune.dat"));
  ASSERT_EQ(f.size(), 58u * 80);
  std::string last = f.substr(57 * 80, 80);
  EXPECT_EQ(last.substr(0, 49), "ab" + std::string(47, ' '));
  EXPECT_EQ(last[49], '\0');
  EXPECT_EQ(last.substr(62), std::string(18, '\0'));
  EXPECT_EQ(f.substr(56 * 80, 80), std::string(80, '\0')) << "empty slots stay NUL";
  EXPECT_EQ(f.substr(80, 80), Rec80(w.Path("kestrune"))) << "string 2 is written";
}

TEST(StoreFile, EmptyFileIsNewAndGetsTheDefaults) {
  World w;
  Spit(w.Path("kestrune.dat"), "");
  Load(w);
  EXPECT_TRUE(w.st.newFile);
  EXPECT_EQ(w.st.slotCount, 50);
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kDecimalChar), '.');
  EXPECT_EQ(w.st.sb.h[6], ks::DefaultExportHeader(w.Path("kestrune")));
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kScreenSaverDelay), 5);
  for (int i = 1; i <= 50; ++i) EXPECT_FALSE(ks::SlotInUse(w.st, i));
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  EXPECT_EQ(kstest::FileBytes(w.Path("kestrune.dat")).size(), 58u * 80);
}

TEST(StoreFile, OldFileWithoutNewerSettingsGetsTheUpgradeDefaults) {
  World w;
  auto h = StoredHeaders(w);
  h[1][75] = '\0';  // 1:76
  h[6] = Rec80("");
  h[8] = std::string(80, '\0');
  Spit(w.Path("kestrune.dat"), Join(h, {}));
  Load(w);
  EXPECT_FALSE(w.st.newFile);
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kDecimalChar), '.');
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kThousandsDelimiter), ',');
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kExpenseDecimalPos), '6');
  EXPECT_EQ(ks::GetBytes(w.st.sb, ks::pos::kCurrencySymbol, 3), "  $");
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kCurrencyLoc), 'l');
  EXPECT_EQ(w.st.sb.h[6], ks::DefaultExportHeader(w.Path("kestrune")));
}

TEST(StoreFile, RecordCountOutsideTheLimitsIsHeldToThem) {
  struct Case {
    uint8_t stored;
    int slots;
  } cases[] = {{0, 20}, {3, 20}, {4, 20}, {100, 500}, {101, 505}, {255, 1275}, {37, 185}};
  for (const Case& c : cases) {
    World w;
    auto h = StoredHeaders(w);
    h[1][30] = static_cast<char>(c.stored);
    Spit(w.Path("kestrune.dat"), Join(h, {}));
    Load(w);
    EXPECT_EQ(w.st.slotCount, c.slots) << int(c.stored);
    ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
    std::string f = kstest::FileBytes(w.Path("kestrune.dat"));
    EXPECT_EQ(static_cast<uint8_t>(f[30]), c.slots / 5) << int(c.stored);
    EXPECT_EQ(f.size(), static_cast<size_t>(8 + c.slots) * 80);
  }
}

// One wrong "Record count" byte below the slots the file holds: every
// complete slot is read (the newest records too), the count covers them
// and is noted as a change, and the store writes every record back. A
// count above the file's slots stays; the missing slots read empty.
TEST(StoreFile, RecordCountBelowTheFileTakesEverySlotOfTheFile) {
  struct Case {
    uint8_t stored;
    size_t slotsInFile;
    int slots;  // after the load
  } cases[] = {{0, 50, 50}, {1, 50, 50}, {3, 50, 50}, {4, 50, 50}, {4, 52, 55},
               {12, 50, 60}, {4, 20, 20}, {255, 1300, 1275}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " " + std::to_string(c.slotsInFile));
    World w;
    auto h = StoredHeaders(w);
    h[1][30] = static_cast<char>(c.stored);
    h[1][11] = ' ';
    std::vector<std::string> slots(c.slotsInFile, std::string(80, '\0'));
    for (size_t i = 0; i < c.slotsInFile; ++i)
      slots[i] = MakeRecord("R" + std::to_string(i + 1), 17000 + static_cast<int>(i % 200), 100, 200);
    Spit(w.Path("kestrune.dat"), Join(h, slots) + "part");
    w.st.baseName = w.Path("kestrune");
    ASSERT_EQ(ks::OpenForChanging(w.st, w.pf, {.startValues = ks::StartValues::kNewFileOnly}).error, 0);
    EXPECT_EQ(w.st.slotCount, c.slots);
    const int last = std::min(c.slots, static_cast<int>(c.slotsInFile));
    EXPECT_EQ(ks::Trim(ks::GetField(w.st, last, ks::kFKey1)), "R" + std::to_string(last));
    if (c.slots > static_cast<int>(c.slotsInFile)) {
      EXPECT_FALSE(ks::SlotInUse(w.st, c.slots));
    }
    EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kChanged) != ' ',
              std::min<size_t>(c.slotsInFile, ks::kMaxSlots) > 5u * std::max<uint8_t>(c.stored, 4));
    ks::MarkChanged(w.st);
    ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
    std::string f = kstest::FileBytes(w.Path("kestrune.dat"));
    EXPECT_EQ(static_cast<uint8_t>(f[30]), c.slots / 5);
    EXPECT_GE(f.size(), (8u + static_cast<size_t>(c.slots)) * 80);
    for (int i = 1; i <= last; ++i)
      ASSERT_EQ(f.substr((7u + static_cast<size_t>(i)) * 80, 62), slots[static_cast<size_t>(i) - 1].substr(0, 62)) << i;
  }
}

TEST(StoreFile, FailedOpenOrReadIsReportedAndOnlyRecordsPastTheEndAreEmpty) {
  {
    World w;
    w.st.baseName = w.Path("missing/dir/kestrune");
    ks::NewFileDefaults(w.st);
    EXPECT_EQ(ks::LoadDataFile(w.st, w.pf), ks::kErrPathNotFound);
    EXPECT_EQ(ks::OpenFailureText("a.dat", 76), "Could not open file: <<a.dat>> reason #76");
  }
  // A file of 20 records: the load reads the file once ahead, then record 1
  // and records 3 to 8 from what it read, then the slots in one span. A
  // read that fails at any of them is reported.
  struct Case {
    int skip;        // reads that go through first
    bool inLoad;     // the load fails (else reading the slots does)
  } cases[] = {{0, true}, {1, true}, {2, true}, {7, true}, {8, false}};
  for (const Case& c : cases) {
    World w;
    auto h = StoredHeaders(w);
    std::vector<std::string> slots(20, std::string(80, '\0'));
    slots[5] = MakeRecord("Kept", 17000, 100, 200);
    Spit(w.Path("kestrune.dat"), Join(h, slots));
    w.st.baseName = w.Path("kestrune");
    ks::NewFileDefaults(w.st);
    w.pf.files.injectErrno = EIO;
    w.pf.files.injectOn = ks::FileFault::Read;
    w.pf.files.injectSkip = c.skip;
    int err = ks::LoadDataFile(w.st, w.pf);
    if (c.inLoad) {
      EXPECT_EQ(err, ks::kErrDeviceIo) << c.skip;
      continue;
    }
    ASSERT_EQ(err, 0);
    w.st.slotCount = 50;
    ks::BuildFieldTable(w.st);
    EXPECT_EQ(ks::ReadSlots(w.st, w.pf), ks::kErrDeviceIo);
    EXPECT_FALSE(w.st.slotsRead);
    // Without the fault the same file reads: the slots after its end are empty.
    w.pf.files.injectErrno = 0;
    EXPECT_EQ(ks::ReadSlots(w.st, w.pf), 0);
    EXPECT_TRUE(w.st.slotsRead);
    EXPECT_EQ(ks::GetField(w.st, 6, ks::kFKey1).substr(0, 4), "Kept");
    EXPECT_EQ(w.st.slot[21], ks::EmptyRecord());
  }
}

// The slots' bytes handed out one by one are the slots ReadSlots makes, for
// files that end on a record, inside one (less or more than its half, which
// rounds to a record) and before the ring's last slot.
TEST(StoreFile, VisitedSlotsAreTheSlotsAsRead) {
  for (size_t extra : {size_t{0}, size_t{30}, size_t{50}}) {
    World w;
    auto h = StoredHeaders(w);
    std::vector<std::string> slots(20, std::string(80, '\0'));
    slots[3] = MakeRecord("Four", 17000, 100, 200);
    slots[19] = MakeRecord("Last", 17001, 300, 0);
    std::string bytes = Join(h, slots) + std::string(extra, 'p');
    Spit(w.Path("kestrune.dat"), bytes);
    w.st.baseName = w.Path("kestrune");
    ks::NewFileDefaults(w.st);
    ASSERT_EQ(ks::LoadDataFile(w.st, w.pf), 0);
    w.st.slotCount = 25;
    ks::BuildFieldTable(w.st);
    std::vector<std::string> visited(26);
    ASSERT_EQ(ks::VisitSlots(w.st, w.pf, [&](int i, std::string_view b) { visited[static_cast<size_t>(i)] = b; }), 0);
    ASSERT_EQ(ks::ReadSlots(w.st, w.pf), 0);
    for (int i = 1; i <= 25; ++i) {
      EXPECT_EQ(visited[static_cast<size_t>(i)], w.st.slot[static_cast<size_t>(i)]) << extra << " slot " << i;
      EXPECT_EQ(w.st.slot[static_cast<size_t>(i)].size(), static_cast<size_t>(ks::kRecordLen));
    }
    EXPECT_EQ(ks::GetField(w.st, 4, ks::kFKey1).substr(0, 4), "Four");
    EXPECT_EQ(ks::RecStart(w.st, 20), 300);
    // Past the end: empty, or the partial record with NULs after its bytes.
    const std::string partial = extra > 40 ? std::string(extra, 'p') + std::string(62 - extra, '\0') : ks::EmptyRecord();
    EXPECT_EQ(w.st.slot[21], partial) << extra;
    EXPECT_EQ(w.st.slot[25], ks::EmptyRecord());
  }
}

TEST(StoreFile, FailedStoreNeverTouchesTheFileAndLeavesNoNewFile) {
  World w;
  w.Defaults();
  ks::SetRecDate(w.st, 50, 17000);
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  const std::string data = w.Path("kestrune.dat");
  ASSERT_EQ(chmod(data.c_str(), 0640), 0);
  const std::string before = kstest::FileBytes(data);
  const ino_t inode = InodeOf(data);

  struct Case {
    const char* what;
    int err;
    ks::FileFault on;
    int skip;
    int expected;
  } cases[] = {
      // The directory takes no new file: the data file is not written in place.
      {"new file refused", EACCES, ks::FileFault::OpenOrWrite, 0, ks::kErrPermissionDenied},
      {"disk full while writing", ENOSPC, ks::FileFault::OpenOrWrite, 1, ks::kErrDiskFull},
      {"mode not taken", EPERM, ks::FileFault::SetMode, 0, ks::kErrPermissionDenied},
      {"sync failed", EIO, ks::FileFault::Sync, 0, ks::kErrDeviceIo},
  };
  for (const Case& c : cases) {
    ks::SetRecDate(w.st, 49, 16999);
    ks::MarkChanged(w.st);
    w.pf.files.injectErrno = c.err;
    w.pf.files.injectOn = c.on;
    w.pf.files.injectSkip = c.skip;
    EXPECT_EQ(ks::WriteDataFile(w.st, w.pf, true), c.expected) << c.what;
    EXPECT_EQ(kstest::FileBytes(data), before) << c.what;
    EXPECT_EQ(InodeOf(data), inode) << c.what;
    EXPECT_EQ(ModeOf(data), 0640u) << c.what;
    EXPECT_EQ(NewFilesLeft(w), std::vector<std::string>()) << c.what;
    EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kChanged), 's') << c.what;
    EXPECT_FALSE(ks::FileIsOpen(w.pf.files, 3)) << c.what;
  }
  // Once the faults are gone the store goes through and keeps the mode.
  w.pf.files.injectErrno = 0;
  ASSERT_EQ(ks::WriteDataFile(w.st, w.pf, true), 0);
  EXPECT_NE(kstest::FileBytes(data), before);
  EXPECT_EQ(ModeOf(data), 0640u);
}

TEST(StoreFile, NewFileIsPrivateAndNeverAPlantedLink) {
  World w;
  w.Defaults();
  mode_t oldMask = umask(0);
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  umask(oldMask);
  EXPECT_EQ(ModeOf(w.Path("kestrune.dat")), 0600u) << "time records are personal";

  // A link planted under the name the store tries first is passed over;
  // so is a leftover of a store that was killed, which goes.
  std::ofstream(w.Path("victim")) << "mine";
  std::filesystem::create_symlink(w.Path("victim"), w.Path("kestrune.dat.tmp-AAAAAA"));
  std::ofstream(w.Path("kestrune.dat.tmp-ZZZZZZ")) << "left by a killed store";
  std::vector<std::string> suffixes = {"AAAAAA", "BBBBBB"};
  size_t next = 0;
  w.pf.files.nameSuffix = [&] { return suffixes[next++ % 2]; };
  ks::MarkChanged(w.st);
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  EXPECT_EQ(kstest::FileBytes(w.Path("victim")), "mine");
  EXPECT_FALSE(std::filesystem::exists(w.Path("kestrune.dat.tmp-ZZZZZZ")));
  EXPECT_EQ(kstest::FileBytes(w.Path("kestrune.dat")).size(), 58u * 80);
  EXPECT_FALSE(std::filesystem::is_symlink(w.Path("kestrune.dat")));
}

TEST(StoreFile, NotARegularFileIsNeverWritten) {
  World w;
  ASSERT_EQ(mkfifo(w.Path("fifo.dat").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", w.Path("device.dat"));
  for (const char* base : {"fifo", "device"}) {
    w.Defaults(base);
    // At start the file is refused before anything is read from it ...
    EXPECT_EQ(ks::LoadDataFile(w.st, w.pf), ks::kErrPathFileAccess) << base;
    // ... and a store does not replace it.
    ks::MarkChanged(w.st);
    EXPECT_EQ(ks::WriteDataFile(w.st, w.pf, true), ks::kErrPathFileAccess) << base;
  }
  EXPECT_TRUE(std::filesystem::is_fifo(w.Path("fifo.dat")));
  EXPECT_TRUE(std::filesystem::is_symlink(w.Path("device.dat")));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/zero"));
  EXPECT_EQ(NewFilesLeft(w), std::vector<std::string>());
}

TEST(StoreFile, OpenStepsTakeTheLockAndKeepOrRewriteTheScreenState) {
  World first;
  first.st.baseName = first.Path("kestrune");
  ks::OpenResult made = ks::OpenForChanging(first.st, first.pf);
  ASSERT_EQ(made.error, 0);
  ASSERT_TRUE(made.locked && first.st.newFile && first.st.slotsRead);
  ks::SetField(first.st, first.st.slotCount, ks::kFKey1, "Stored");
  ks::SetRecDate(first.st, first.st.slotCount, kstest::kToday);
  ks::SetByte(first.st.sb, ks::pos::kCurrentField, 5);   // screen state, rewritten at start
  ks::SetByte(first.st.sb, ks::pos::kSortField1, 2);
  ks::MarkChanged(first.st);
  ASSERT_EQ(ks::WriteDataFile(first.st, first.pf, true), 0);

  // Another run on the same file while this one holds it: nothing is read.
  {
    World second;
    second.st.baseName = first.st.baseName;
    ks::OpenResult other = ks::OpenForChanging(second.st, second.pf);
    EXPECT_TRUE(other.inUse);
    EXPECT_FALSE(other.locked);
    EXPECT_FALSE(second.st.slotsRead);
    // Reading needs no lock, and leaves no file open.
    ASSERT_EQ(ks::OpenForReading(second.st, second.pf), 0);
    EXPECT_EQ(ks::Trim(ks::GetField(second.st, second.st.slotCount, ks::kFKey1)), "Stored");
    EXPECT_EQ(ks::GetByte(second.st.sb, ks::pos::kCurrentField), 5);
    EXPECT_FALSE(second.st.dataLock.Held());
  }
  first.st.dataLock.Release();

  struct Case {
    ks::StartValues start;
    int field, sort1;
  } cases[] = {{ks::StartValues::kAlways, 1, 6}, {ks::StartValues::kNewFileOnly, 5, 2}};
  for (const Case& c : cases) {
    World w;
    w.st.baseName = first.st.baseName;
    ks::OpenResult r = ks::OpenForChanging(w.st, w.pf, {.startValues = c.start});
    ASSERT_EQ(r.error, 0);
    EXPECT_TRUE(r.locked);
    EXPECT_FALSE(w.st.newFile);
    EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kCurrentField), c.field);
    EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kSortField1), c.sort1);
    EXPECT_EQ(ks::Trim(ks::GetField(w.st, w.st.slotCount, ks::kFKey1)), "Stored");
  }
}

TEST(StoreFile, LockStaysOnTheFileAcrossTheStore) {
  World w;
  w.Defaults();
  std::ofstream(w.Path("kestrune.dat")) << "";
  std::filesystem::create_hard_link(w.Path("kestrune.dat"), w.Path("other.dat"));
  bool inUse = false;
  ASSERT_EQ(ks::AcquireDataLock(w.Path("kestrune.dat"), w.st.dataLock, &inUse), 0);
  auto second = [&](const std::string& name) {
    return kstest::InChild([&] {
      ks::DataLock lock;
      bool busy = false;
      ks::AcquireDataLock(w.Path(name), lock, &busy);
      return busy ? 1 : 0;
    });
  };
  for (int store = 0; store < 2; ++store) {
    ks::MarkChanged(w.st);
    ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
    EXPECT_EQ(second("kestrune.dat"), 1) << "after store " << store;
    EXPECT_EQ(second("other.dat"), 1) << "after store " << store;
  }
  w.st.dataLock.Release();
  EXPECT_EQ(second("kestrune.dat"), 0);
}

TEST(StoreFile, FailedStoreLeavesTheOldFileAndReportsItsNumber) {
  World w;
  w.Defaults();
  ks::SetRecDate(w.st, 50, 17000);
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  const std::string before = kstest::FileBytes(w.Path("kestrune.dat"));

  // The new file cannot be made.
  ks::SetRecDate(w.st, 49, 16999);
  ks::MarkChanged(w.st);
  w.pf.files.injectErrno = ENOSPC;
  EXPECT_EQ(ks::WriteDataFile(w.st, w.pf, true), ks::kErrDiskFull);
  EXPECT_EQ(kstest::FileBytes(w.Path("kestrune.dat")), before);
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kChanged), 's') << "still to be stored";

  // The disk fills up halfway through the records.
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 2000;
  setrlimit(RLIMIT_FSIZE, &small);
  bool ended = false;
  try {
    ks::StoreDataFile(w.st, w.pf);
  } catch (const ProgramEnded& e) {
    ended = true;
    EXPECT_EQ(e.status, 1);
  }
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(ended) << "a failed store ends the program";
  EXPECT_EQ(w.Row(24).substr(76), " 61");
  EXPECT_EQ(kstest::FileBytes(w.Path("kestrune.dat")), before);
  EXPECT_EQ(NewFilesLeft(w), std::vector<std::string>());
  EXPECT_FALSE(ks::FileIsOpen(w.pf.files, 3));
}

TEST(StoreFile, NothingChangedLeavesTheFileAlone) {
  World w;
  w.Defaults();
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  std::filesystem::remove(w.Path("kestrune.dat"));
  ks::Locate(w.pf.screen, 10, 5);
  EXPECT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  EXPECT_FALSE(std::filesystem::exists(w.Path("kestrune.dat")));
  EXPECT_EQ(w.Row(12), ks::kStoreNoChangeText);
  // From row 23 on the screen moves up a line first.
  ks::Locate(w.pf.screen, 25, 1);
  ks::Print(w.pf.screen, "last row");
  ks::StatusLine(w.st, w.pf, "next");
  EXPECT_EQ(w.Row(24), "last row");
  EXPECT_EQ(w.Row(25), "next");
  w.st.sw.quiet = true;
  ks::StatusLine(w.st, w.pf, "hidden");
  EXPECT_EQ(w.Row(25), "next");
}

TEST(StoreFile, LowerRecordCountKeepsTheNewestSlots) {
  World w;
  w.Defaults();
  for (int i = 1; i <= 50; ++i) ks::SetRecDate(w.st, i, 17000 + i);
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);

  // Storing with a lower count writes only the newest slots: the older
  // ones must not come back as records at the next load.
  ks::SetByte(w.st.sb, ks::pos::kRecordCount5, 4);
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  std::string f = kstest::FileBytes(w.Path("kestrune.dat"));
  EXPECT_EQ(f.size(), 28u * 80);
  EXPECT_EQ(ks::UnpackInt255(f.substr(8 * 80 + 54, 2)), 17031);

  // Applying the count drops the old records from the file and the ring.
  ks::ResizeRing(w.st, w.pf, 20);
  EXPECT_EQ(w.st.slotCount, 20);
  EXPECT_EQ(ks::RecDate(w.st, 1), 17031);
  EXPECT_EQ(ks::RecDate(w.st, 20), 17050);
  EXPECT_FALSE(ks::SlotInUse(w.st, 21));
  f = kstest::FileBytes(w.Path("kestrune.dat"));
  EXPECT_EQ(f.size(), 28u * 80);
  EXPECT_EQ(ks::UnpackInt255(f.substr(27 * 80 + 54, 2)), 17050);

  // A larger count adds empty slots after the records.
  ks::SetByte(w.st.sb, ks::pos::kRecordCount5, 6);
  ks::ResizeRing(w.st, w.pf, 30);
  EXPECT_EQ(w.st.slotCount, 30);
  EXPECT_EQ(ks::RecDate(w.st, 20), 17050);
  EXPECT_FALSE(ks::SlotInUse(w.st, 25));
  EXPECT_NE(ks::GetByte(w.st.sb, ks::pos::kChanged), ' ');
}

TEST(StoreFile, LinkedDataFileStaysALink) {
  World w;
  std::filesystem::create_directory(w.Path("real"));
  Spit(w.Path("real/data.dat"), "");
  std::filesystem::create_symlink(w.Path("real/data.dat"), w.Path("kestrune.dat"));
  w.Defaults();
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(w.Path("kestrune.dat")));
  EXPECT_EQ(kstest::FileBytes(w.Path("real/data.dat")).size(), 58u * 80);
}

// Whatever a data file holds, loading, sorting and storing it stays inside
// the slot array and the record, and the field table stays sane.
TEST(StoreFile, DamagedFilesLoadWithoutHarm) {
  std::mt19937 rng(7);
  std::vector<std::string> files;
  for (int n = 0; n < 12; ++n) {
    std::string f(static_cast<size_t>(rng() % 3000), '\0');
    for (char& c : f) c = static_cast<char>(rng());
    files.push_back(f);
  }
  files.push_back(std::string(30, '\xff'));  // a short first record
  {
    World w;
    auto h = StoredHeaders(w);
    h[1][18] = static_cast<char>(200);  // 1:19 L
    h[1][21] = 0;                       // 1:22 first list row
    h[1][22] = static_cast<char>(255);  // 1:23 last list row
    for (int p : {4, 6, 8, 63}) h[1][p] = static_cast<char>(250);  // widths
    h[1][56] = 5;
    h[1][57] = 6;  // the quick-pass marker
    files.push_back(Join(h, {std::string(80, '\x01'), std::string(80, '\xfe'), "x"}));
  }
  for (size_t n = 0; n < files.size(); ++n) {
    World w;
    Spit(w.Path("kestrune.dat"), files[n]);
    Load(w);
    ASSERT_GE(w.st.slotCount, 20);
    ASSERT_LE(w.st.slotCount, ks::kMaxSlots);
    int prevEnd = 0;
    for (int k = 1; k <= 4; ++k) {
      int start = ks::FieldAttr(w.st, k, ks::kFtRecPos), len = ks::FieldAttr(w.st, k, ks::kFtRecLen);
      EXPECT_GE(start, prevEnd + 1) << n << " field " << k;
      EXPECT_GE(len, 0);
      EXPECT_LE(start + len - 1, 50);
      prevEnd = std::max(prevEnd, start + len - 1);
    }
    ks::SetByte(w.st.sb, ks::pos::kSortField1, static_cast<uint8_t>(rng()));
    ks::SortRing(w.st, w.pf);
    ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0) << n;
    World again;
    std::filesystem::copy_file(w.Path("kestrune.dat"), again.Path("kestrune.dat"));
    Load(again);
    EXPECT_EQ(again.st.slotCount, w.st.slotCount);
    for (int i = 1; i <= w.st.slotCount; ++i) EXPECT_EQ(again.st.slot[i], w.st.slot[i]) << n << " slot " << i;
  }
}

}  // namespace

// With nobody to show its work the store draws nothing and never ends the
// program: a failure comes back as its number alone.
TEST(StoreFile, StoreWithoutEventsOnlyReportsItsNumber) {
  World w;
  w.Defaults();
  w.st.storeEvents = ks::StoreEvents{};
  ks::SetField(w.st, w.st.slotCount, ks::kFKey1, "Acme");
  ks::MarkChanged(w.st);
  auto screenText = [&w] {
    std::string all;
    for (int r = 1; r <= ks::kRows; ++r) all += ks::RowText(w.pf.screen, r);
    return all;
  };
  const std::string screen = screenText();
  w.pf.files.injectErrno = ENOSPC;
  EXPECT_EQ(ks::StoreDataFile(w.st, w.pf), ks::kErrDiskFull);
  ks::SortRing(w.st, w.pf);
  EXPECT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  EXPECT_EQ(screenText(), screen);
  EXPECT_EQ(w.pf.sounds, 0);
}

// The screen's events show on the host of the context the store is handed:
// with a file table alone the store, a failed store (which on the screen
// ends the program) and the read back run with those events installed, and
// nothing is drawn, rung or ended.
TEST(StoreFile, AFileTableAloneStoresAndReadsWithoutAScreen) {
  World w;
  w.Defaults();
  ks::SetField(w.st, w.st.slotCount, ks::kFKey1, "Acme");
  ks::MarkChanged(w.st);
  auto screenText = [](const World& in) {
    std::string all;
    for (int r = 1; r <= ks::kRows; ++r) all += ks::RowText(in.pf.screen, r);
    return all;
  };
  const std::string screen = screenText(w);
  const ks::StoreContext alone(w.pf.files);
  w.pf.files.injectErrno = ENOSPC;
  EXPECT_EQ(ks::StoreDataFile(w.st, alone), ks::kErrDiskFull);
  ks::SortRing(w.st, alone);
  EXPECT_EQ(ks::StoreDataFile(w.st, alone), 0);
  EXPECT_EQ(screenText(w), screen);
  EXPECT_EQ(w.pf.sounds, 0);
  EXPECT_EQ(w.st.exitStatus, 0);

  World again;
  std::filesystem::copy_file(w.Path("kestrune.dat"), again.Path("kestrune.dat"));
  again.st.baseName = again.Path("kestrune");
  const std::string before = screenText(again);
  ASSERT_EQ(ks::OpenForReading(again.st, ks::StoreContext(again.pf.files)), 0);
  EXPECT_EQ(screenText(again), before);
  ASSERT_EQ(again.st.slotCount, w.st.slotCount);
  for (int i = 1; i <= w.st.slotCount; ++i) EXPECT_EQ(again.st.slot[i], w.st.slot[i]) << i;
}

// The headers and the slots come from one read of the file, whatever its
// length: a full ring, a last record cut short (kept, NULs after its end,
// and a half record rounded as the load rounds it), a file that ends
// inside its headers.
// A killed store's new file is cleared by the next holder of the lock, with
// one look at the directory while the lock is held, however often it stores;
// a store made without the lock looks again, and so does the next holder.
TEST(StoreFile, LeftoversAreClearedOncePerHolding) {
  World w;
  kstest::MemoryFileSystem mem;
  ASSERT_TRUE(mem.MakeDirectory("/d"));
  w.pf.files.fs = &mem;
  w.st.baseName = "/d/kestrune";
  ASSERT_EQ(ks::OpenForChanging(w.st, w.pf).error, 0);
  ks::MarkChanged(w.st);
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  w.st.dataLock.Release();
  auto leftovers = [&] {
    std::vector<std::string> left;
    for (const std::string& n : mem.Names())
      if (n.find(".tmp-") != std::string::npos) left.push_back(n);
    return left;
  };
  const std::vector<std::string> none;

  struct Step {
    const char* what;
    std::function<int()> run;
    size_t listings;  // looks at /d it takes
  } steps[] = {
      {"the lock taken", [&] { return ks::OpenForChanging(w.st, w.pf).error; }, 1},
      {"the lock asked for again", [&] { return ks::LockDataFile(w.st, w.pf).error; }, 0},
      {"a store under it", [&] { ks::MarkChanged(w.st); return ks::StoreDataFile(w.st, w.pf); }, 0},
      {"another store under it", [&] { ks::MarkChanged(w.st); return ks::StoreDataFile(w.st, w.pf); }, 0},
      {"a store without the lock", [&] { w.st.dataLock.Release(); ks::MarkChanged(w.st); return ks::StoreDataFile(w.st, w.pf); }, 1},
      {"the lock taken again", [&] { return ks::OpenForChanging(w.st, w.pf).error; }, 1},
  };
  for (const Step& s : steps) {
    // What a store killed before its rename leaves.
    ASSERT_TRUE(mem.PutFile("/d/kestrune.dat.tmp-KILLED", "half")) << s.what;
    const bool clears = s.listings > 0;
    mem.listed.clear();
    ASSERT_EQ(s.run(), 0) << s.what;
    EXPECT_EQ(mem.listed, std::vector<std::string>(s.listings, "/d")) << s.what;
    EXPECT_EQ(mem.FileBytes("/d/kestrune.dat.tmp-KILLED") == nullptr, clears) << s.what;
    mem.Unlink("/d/kestrune.dat.tmp-KILLED");
  }
  EXPECT_EQ(leftovers(), none);
  w.st.dataLock.Release();  // before the file system it is on goes
  ks::FileCloseAll(w.pf.files);
}

TEST(StoreFile, HeadersAndSlotsComeFromOneRead) {
  struct Case {
    const char* what;
    int slots;         // whole slots in the file
    int partialBytes;  // bytes of one more record after them
    int headers;       // header records in the file
  } cases[] = {
      {"a full ring of 500", 500, 0, 8},
      {"the largest ring", ks::kMaxSlots, 0, 8},
      {"a last record of 50 bytes", 24, 50, 8},
      {"a last record of 40 bytes, rounded up to an even count", 21, 40, 8},
      {"a last record of 40 bytes, rounded down to an even count", 22, 40, 8},
      {"a file that ends in its headers", 0, 0, 3},
  };
  for (const Case& c : cases) {
    World w;
    auto h = StoredHeaders(w);
    h[1][30] = static_cast<char>(c.slots > 20 ? (c.slots + 4) / 5 : 4);
    std::vector<std::string> slots;
    for (int i = 0; i < c.slots; ++i) slots.push_back(MakeRecord("K" + std::to_string(i + 1), 17000, 100, 200));
    std::string bytes = Join(h, slots);
    if (c.headers < 8) bytes.resize(static_cast<size_t>(c.headers) * 80);
    const std::string partial = MakeRecord("Cut", 17001, 300, 400).substr(0, static_cast<size_t>(c.partialBytes));
    bytes += partial;
    kstest::MemoryFileSystem mem;
    ASSERT_TRUE(mem.MakeDirectory("/d")) << c.what;
    ASSERT_TRUE(mem.PutFile("/d/kestrune.dat", bytes)) << c.what;
    w.pf.files.fs = &mem;
    w.st.baseName = "/d/kestrune";
    ks::NewFileDefaults(w.st);
    mem.preads = 0;
    ASSERT_EQ(ks::LoadDataFile(w.st, w.pf), 0) << c.what;
    w.st.slotCount = 5 * ks::GetByte(w.st.sb, ks::pos::kRecordCount5);
    ks::BuildFieldTable(w.st);
    ASSERT_EQ(ks::ReadSlots(w.st, w.pf), 0) << c.what;
    EXPECT_EQ(mem.preads, 1u) << c.what;
    for (int i = 1; i <= c.slots; ++i) ASSERT_EQ(w.st.slot[i], slots[i - 1].substr(0, 62)) << c.what << " " << i;
    const long records = c.headers + c.slots;
    const bool kept = c.partialBytes * 2 > 80 || (c.partialBytes * 2 == 80 && records % 2 == 1);
    std::string cut = partial;
    cut.resize(62, '\0');
    if (c.slots + 1 <= w.st.slotCount) {
      EXPECT_EQ(w.st.slot[c.slots + 1], kept ? cut : ks::EmptyRecord()) << c.what;
    }
    EXPECT_EQ(w.st.newFile, false) << c.what;
    ks::FileCloseAll(w.pf.files);
  }
}

namespace {

// A data file name that is a link: the lock and the clearing of a killed
// store's new files both go to the file it stands for, whose directory
// holds the store's new files; a file of that pattern beside the link is
// not the store's and stays. Whether the lock was just taken or was held
// already, the same files go.
TEST(StoreFile, LeftoversOfALinkedDataFileAreClearedBesideItsTarget) {
  for (bool heldBefore : {false, true}) {
    World w;
    std::filesystem::create_directory(w.Path("real"));
    Spit(w.Path("real/data.dat"), "");
    std::filesystem::create_symlink(w.Path("real/data.dat"), w.Path("kestrune.dat"));
    w.Defaults();
    if (heldBefore) {
      ASSERT_EQ(ks::LockDataFile(w.st, w.pf).error, 0);
    }
    Spit(w.Path("real/data.dat.tmp-KILLED"), "half");
    Spit(w.Path("kestrune.dat.tmp-OTHERS"), "not the store's");
    if (heldBefore) w.st.dataLock.NoteCleared("");  // as if no clearing had been made
    const ks::OpenResult r = ks::LockDataFile(w.st, w.pf);
    ASSERT_EQ(r.error, 0) << heldBefore;
    EXPECT_TRUE(r.locked) << heldBefore;
    EXPECT_FALSE(std::filesystem::exists(w.Path("real/data.dat.tmp-KILLED"))) << heldBefore;
    EXPECT_TRUE(std::filesystem::exists(w.Path("kestrune.dat.tmp-OTHERS"))) << heldBefore;
    EXPECT_TRUE(std::filesystem::is_symlink(w.Path("kestrune.dat"))) << heldBefore;
    w.st.dataLock.Release();
  }
}

}  // namespace
