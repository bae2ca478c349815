// The archive: records that leave the ring without a delete command reach
// base + ".arc" before the data file without them is stored, and a store
// that cannot append there keeps the old data file.
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/kestrune.h"
#include "datascreen/datascreen.h"
#include "platform/calendar.h"
#include "store/store.h"
#include "support/fixture.h"

namespace {

using kstest::T;
using kstest::World;

// A record in use with its key, date and start; text positions past the key
// hold NULs, as in memory.
void Put(ks::State& st, int slot, const std::string& key, int day, int start) {
  kstest::PutRecord(st, slot, {.key1 = key, .date = day, .start = start, .stop = start + 30, .pad = '\0'});
  ks::MarkChanged(st);
}

std::string FileRecord(std::string r) {
  for (size_t i = 0; i < 49; ++i)
    if (r[i] == '\0') r[i] = ' ';
  r += std::string(18, '\0');
  return r;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct ArchiveWorld : World {
  ArchiveWorld() {
    Defaults();
    st.baseName = Path("kestrune");
    ks::MarkChanged(st);
  }
  std::string Arc() const { return Path("kestrune.arc"); }
  std::string Dat() const { return Path("kestrune.dat"); }
};

TEST(StoreArchive, LeavingRecordsAreAppendedOnceAsTheFileWritesThem) {
  ArchiveWorld w;
  Put(w.st, 1, "old", kstest::kToday - 400, T(8, 0));
  const std::string record = w.st.slot[1];
  ks::ArchiveSlot(w.st, 1);
  ks::ArchiveSlot(w.st, 2);  // empty: nothing to keep
  w.st.slot[1] = ks::EmptyRecord();
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  EXPECT_EQ(kstest::FileBytes(w.Arc()), FileRecord(record));
  struct stat sb;
  ASSERT_EQ(stat(w.Arc().c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 07777, 0600u);
  EXPECT_TRUE(w.st.leaving.empty());

  // A later store adds nothing again; a second leaving record follows the first.
  ks::MarkChanged(w.st);
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  EXPECT_EQ(kstest::FileBytes(w.Arc()).size(), 80u);
  Put(w.st, 1, "next", kstest::kToday, T(9, 0));
  const std::string second = w.st.slot[1];
  ks::ArchiveSlot(w.st, 1);
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  EXPECT_EQ(kstest::FileBytes(w.Arc()), FileRecord(record) + FileRecord(second));

  // After a half-written record (a run that died while appending) the next
  // record follows the last whole one.
  {
    std::ofstream(w.Arc(), std::ios::binary | std::ios::app) << std::string(30, 'x');
  }
  Put(w.st, 1, "third", kstest::kToday, T(10, 0));
  const std::string third = w.st.slot[1];
  ks::ArchiveSlot(w.st, 1);
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  EXPECT_EQ(kstest::FileBytes(w.Arc()), FileRecord(record) + FileRecord(second) + FileRecord(third));

  std::vector<std::string> back;
  ASSERT_EQ(ks::ReadArchive(*w.pf.files.fs, w.Arc(), back), 0);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[1], FileRecord(second).substr(0, ks::kRecordLen));
}

TEST(StoreArchive, ASmallerRecordCountArchivesTheOldestSlotsItDrops) {
  ArchiveWorld w;
  for (int i = 1; i <= w.st.slotCount; ++i) Put(w.st, i, "k" + std::to_string(i), kstest::kToday, T(1, 0) + i);
  std::vector<std::string> oldest(w.st.slot.begin() + 1, w.st.slot.begin() + 6);
  ks::SetByte(w.st.sb, ks::pos::kRecordCount5, static_cast<uint8_t>((w.st.slotCount - 5) / 5));
  ks::ResizeRing(w.st, w.pf, w.st.slotCount - 5);
  std::string want;
  for (const std::string& r : oldest) want += FileRecord(r);
  EXPECT_EQ(kstest::FileBytes(w.Arc()), want);
  ks::MarkChanged(w.st);
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  EXPECT_EQ(kstest::FileBytes(w.Arc()), want);
}

// While the archive cannot take them, a smaller count that would drop
// records is not applied: the ring keeps its count and every record.
TEST(StoreArchive, ASmallerRecordCountWaitsForAnArchiveThatCanTakeTheOldest) {
  ArchiveWorld w;
  ASSERT_EQ(mkdir(w.Arc().c_str(), 0700), 0);
  for (int i = 1; i <= w.st.slotCount; ++i) Put(w.st, i, "k" + std::to_string(i), kstest::kToday, T(1, 0) + i);
  const int count = w.st.slotCount;
  const std::vector<std::string> ring(w.st.slot.begin(), w.st.slot.begin() + count + 1);
  ks::SetByte(w.st.sb, ks::pos::kRecordCount5, static_cast<uint8_t>((count - 5) / 5));
  EXPECT_FALSE(ks::ResizeRing(w.st, w.pf, count - 5));
  EXPECT_EQ(w.st.slotCount, count);
  EXPECT_EQ(5 * ks::GetByte(w.st.sb, ks::pos::kRecordCount5), count);
  EXPECT_TRUE(std::equal(ring.begin(), ring.end(), w.st.slot.begin()));
  EXPECT_EQ(w.st.archiveFailed, w.Arc());
  // Empty oldest slots leave nothing to lose: the count goes down.
  for (int i = 1; i <= 5; ++i) w.st.slot[static_cast<size_t>(i)] = ks::EmptyRecord();
  ks::SetByte(w.st.sb, ks::pos::kRecordCount5, static_cast<uint8_t>((count - 5) / 5));
  EXPECT_TRUE(ks::ResizeRing(w.st, w.pf, count - 5));
  EXPECT_EQ(w.st.slotCount, count - 5);
}

// Each archive the store may not append to: the record that was to go
// there is back in the ring and stored with the rest, and whatever stood
// at the archive's name stays as it was. Only when the ring has no room
// for it does the store fail, leaving the data file as it was.
TEST(StoreArchive, AnArchiveThatCannotBeWrittenKeepsItsRecordInTheRing) {
  enum Kind { kLink, kDirectory, kFifo, kLinkToNothing };
  for (Kind kind : {kLink, kDirectory, kFifo, kLinkToNothing}) {
    for (bool room : {true, false}) {
      ArchiveWorld w;
      Put(w.st, w.st.slotCount, "kept", kstest::kToday, T(8, 0));
      ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
      const std::string before = kstest::FileBytes(w.Dat());
      std::string other = w.Path("elsewhere");
      if (kind == kLink) {
        ASSERT_EQ(close(open(other.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
        ASSERT_EQ(symlink(other.c_str(), w.Arc().c_str()), 0);
      } else if (kind == kLinkToNothing) {
        ASSERT_EQ(symlink(other.c_str(), w.Arc().c_str()), 0);
      } else if (kind == kDirectory) {
        ASSERT_EQ(mkdir(w.Arc().c_str(), 0700), 0);
      } else {
        ASSERT_EQ(mkfifo(w.Arc().c_str(), 0600), 0);
      }
      Put(w.st, 1, "old", kstest::kToday - 400, T(8, 0));
      ks::ArchiveSlot(w.st, 1);
      w.st.slot[1] = ks::EmptyRecord();
      if (!room)
        for (int i = 1; i <= w.st.slotCount; ++i)
          if (!ks::SlotInUse(w.st, i)) Put(w.st, i, "full", kstest::kToday - 1, T(9, 0) + i);
      int err = ks::WriteDataFile(w.st, w.pf, true);
      EXPECT_EQ(w.st.archiveFailed, w.Arc()) << kind;
      if (room) {
        EXPECT_EQ(err, 0) << kind;
        EXPECT_TRUE(w.st.leaving.empty()) << kind;
        EXPECT_NE(kstest::FileBytes(w.Dat()).find("old"), std::string::npos) << kind;
        bool inRing = false;
        for (int i = 1; i <= w.st.slotCount; ++i)
          inRing = inRing || (ks::RecDate(w.st, i) == kstest::kToday - 400 && w.st.slot[static_cast<size_t>(i)].rfind("old", 0) == 0);
        EXPECT_TRUE(inRing) << kind;
      } else {
        EXPECT_NE(err, 0) << kind;
        EXPECT_TRUE(w.st.archiveStoreFailed) << kind;
        EXPECT_EQ(kstest::FileBytes(w.Dat()), before) << kind;
        EXPECT_EQ(w.st.leaving.size(), 1u) << kind;
      }
      if (kind == kLink) {
        EXPECT_EQ(kstest::FileBytes(other), "");
      }
      if (kind == kLinkToNothing) {
        EXPECT_FALSE(std::filesystem::exists(other));
      }
    }
  }
}

// F5 on a full ring and the one-year expiry are the two everyday ways out.
TEST(StoreArchive, ExpiryAtStartNotesTheExpiredRecord) {
  ArchiveWorld w;
  Put(w.st, 5, "expired", kstest::kToday - 385, T(8, 0));
  Put(w.st, 6, "young", kstest::kToday - 383, T(8, 0));
  const std::string expired = w.st.slot[5];
  std::string raw[4];
  ks::StartOfRunCheck(w.st, kstest::kToday, kstest::kToday - 1, T(9, 0), false, raw);
  ASSERT_EQ(w.st.leaving.size(), 1u);
  EXPECT_EQ(w.st.leaving[0], expired);
  EXPECT_FALSE(ks::SlotInUse(w.st, 5));
}

TEST(StoreArchive, ANewRecordOnAFullRingNotesTheOldestAndAnEmptySlotNothing) {
  for (bool narrative : {false, true}) {
    ArchiveWorld w;
    w.st.sw.quiet = true;
    w.pf.keys = &w.keys;
    w.pf.clock = &w.clock;
    for (int i = 1; i <= w.st.slotCount; ++i) Put(w.st, i, "k" + std::to_string(i), kstest::kToday, T(1, 0) + i * 3);
    const std::string oldest = w.st.slot[1];
    ks::SetWord(w.st.sb, ks::pos::kCurrentIndex, w.st.slotCount);
    if (narrative) ks::ApplyRedraw(w.st, w.pf, ks::NewLine(w.st, w.pf));
    else ks::ApplyRedraw(w.st, w.pf, ks::StartRecord(w.st, w.pf, false));
    ASSERT_EQ(w.st.leaving.size(), 1u) << narrative;
    EXPECT_EQ(w.st.leaving[0], oldest);
  }
  ArchiveWorld w;
  w.st.sw.quiet = true;
  w.pf.keys = &w.keys;
  w.pf.clock = &w.clock;
  ks::ApplyRedraw(w.st, w.pf, ks::StartRecord(w.st, w.pf, false));
  EXPECT_TRUE(w.st.leaving.empty());
}

// Each date, start and stop a record may hold at the edges of what the
// program stores, and the bytes it never writes: the archive's read keeps
// the first and counts the others as damaged, as PlausibleRecord tells them.
TEST(StoreArchive, ReadingTellsSoundRecordsFromDamagedOnesAtEveryEdge) {
  struct Case {
    const char* what;
    int date, start, stop;
    int byte255 = -1;  // the record position (0-based) set to 255, if any
    bool sound;
  };
  const Case cases[] = {
      {"an ordinary record", ks::DayNumber(2026, 3, 2), T(8, 0), T(9, 0), -1, true},
      {"still running", ks::DayNumber(2026, 3, 2), T(8, 0), 0, -1, true},
      {"the first tick and the last", ks::DayNumber(2026, 3, 2), 1, ks::kTicksPerDay, -1, true},
      {"a start past the day", ks::DayNumber(2026, 3, 2), ks::kTicksPerDay + 1, T(9, 0), -1, false},
      {"a stop past the day", ks::DayNumber(2026, 3, 2), T(8, 0), ks::kTicksPerDay + 1, -1, false},
      {"no start", ks::DayNumber(2026, 3, 2), 0, T(9, 0), -1, false},
      {"no date", 0, T(8, 0), T(9, 0), -1, false},
      {"day 0", ks::DayNumber(2026, 3, 0), T(8, 0), T(9, 0), -1, false},
      {"a leap day", ks::DayNumber(2024, 2, 29), T(8, 0), T(9, 0), -1, true},
      {"29 February of a common year", ks::DayNumber(2025, 2, 29), T(8, 0), T(9, 0), -1, false},
      {"2000 is a leap year", ks::DayNumber(2000, 2, 29), T(8, 0), T(9, 0), -1, true},
      {"31 April", ks::DayNumber(2026, 4, 31), T(8, 0), T(9, 0), -1, false},
      {"31 May", ks::DayNumber(2026, 5, 31), T(8, 0), T(9, 0), -1, true},
      {"the first day there is", ks::DayNumber(1980, 1, 1), T(8, 0), T(9, 0), -1, true},
      {"the last day there is", ks::DayNumber(2050, 12, 31), T(8, 0), T(9, 0), -1, true},
      {"a day of 2051", ks::DayNumber(2051, 1, 1), T(8, 0), T(9, 0), -1, false},
      {"the date's high byte 255", ks::DayNumber(2026, 3, 2), T(8, 0), T(9, 0), 54, false},
      {"the date's low byte 255", ks::DayNumber(2026, 3, 2), T(8, 0), T(9, 0), 55, false},
      {"the start's high byte 255", ks::DayNumber(2026, 3, 2), T(8, 0), T(9, 0), 56, false},
      {"the start's low byte 255", ks::DayNumber(2026, 3, 2), 0, T(9, 0), 57, false},
      {"the stop's high byte 255", ks::DayNumber(2026, 3, 2), T(8, 0), T(9, 0), 58, false},
      {"the stop's low byte 255", ks::DayNumber(2026, 3, 2), T(8, 0), 0, 59, false},
      {"the total's byte 255 is no time", ks::DayNumber(2026, 3, 2), T(8, 0), T(9, 0), 60, true},
  };
  ArchiveWorld w;
  std::string arc;
  int damaged = 0;
  std::vector<std::string> sound;
  for (const Case& c : cases) {
    std::string r = kstest::PackedRecord({.key1 = c.what, .date = c.date, .start = c.start, .stop = c.stop});
    if (c.byte255 >= 0) r[static_cast<size_t>(c.byte255)] = '\xff';
    EXPECT_EQ(ks::PlausibleRecord(r), c.sound) << c.what;
    if (c.sound) sound.push_back(r);
    damaged += !c.sound;
    r.resize(ks::kFileRecLen, '\0');
    arc += r;
  }
  WriteBytes(w.Arc(), arc);
  std::vector<std::string> back;
  ks::ArchiveCount count;
  ASSERT_EQ(ks::ReadArchive(*w.pf.files.fs, w.Arc(), back, {}, &count), 0);
  EXPECT_EQ(back, sound);
  EXPECT_EQ(count.damaged, damaged);
  EXPECT_FALSE(count.more);
}

// An archive holds its records in the order they left the ring, which is
// no order of dates (an imported record leaves when its turn comes): the
// read of some days finds every one of theirs wherever it stands, across
// the reads it takes in blocks, in the archive's order, and stops only once
// more than it may take are found.
TEST(StoreArchive, ReadingSomeDaysFindsTheirRecordsWhereverTheyStand) {
  ArchiveWorld w;
  std::vector<std::string> records;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  const long from = ks::DaysFromCivil(2020, 1, 1);
  std::string arc;
  for (int i = 0; i < 9000; ++i) {
    // Days over two years in no order; every 1000th damaged (its low date
    // byte 255), so damaged ones stand inside every block as well.
    const ks::CivilDate c = ks::CivilFromDays(from + static_cast<long>(next() >> 8) % 730);
    std::string r = kstest::PackedRecord({.key1 = "k" + std::to_string(i), .date = ks::DayNumber(c.year, c.month, c.day),
                                          .start = T(8, 0), .stop = T(9, 0)});
    if (i % 1000 == 999) r[55] = '\xff';
    records.push_back(r);
    r.resize(ks::kFileRecLen, '\0');
    arc += r;
  }
  arc += std::string(37, 'x');  // a torn tail: no record
  WriteBytes(w.Arc(), arc);
  struct Case {
    int first, last;
    size_t most;
  };
  const Case cases[] = {
      {0, 0, SIZE_MAX},                                                      // every day
      {ks::DayNumber(2020, 6, 1), ks::DayNumber(2020, 6, 7), SIZE_MAX},      // a week
      {ks::DayNumber(2021, 2, 28), ks::DayNumber(2021, 2, 28), SIZE_MAX},    // one day
      {ks::DayNumber(2021, 7, 1), 0, SIZE_MAX},                              // from a day on
      {0, ks::DayNumber(2020, 1, 31), SIZE_MAX},                             // up to a day
      {ks::DayNumber(2025, 1, 1), ks::DayNumber(2025, 12, 31), SIZE_MAX},    // days none holds
      {ks::DayNumber(2020, 1, 1), ks::DayNumber(2020, 12, 31), 3000},        // more than may be taken
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    std::vector<std::string> want;
    bool more = false;
    for (const std::string& r : records) {
      const int day = ks::ConstRecordView(w.st.ft, r).Date();
      if (!ks::PlausibleRecord(r) || (c.first && day < c.first) || (c.last && day > c.last)) continue;
      if (want.size() == c.most) {
        more = true;
        break;
      }
      want.push_back(r);
    }
    std::vector<std::string> back{"held before"};
    ks::ArchiveCount count;
    const size_t most = c.most == SIZE_MAX ? SIZE_MAX : c.most + back.size();
    ASSERT_EQ(ks::ReadArchive(*w.pf.files.fs, w.Arc(), back, {.first = c.first, .last = c.last, .most = most}, &count), 0);
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back.front(), "held before");
    back.erase(back.begin());
    EXPECT_EQ(back.size(), want.size());
    EXPECT_TRUE(back == want);
    EXPECT_EQ(count.more, more);
    if (!more) {
      EXPECT_EQ(count.damaged, 9);
    }
  }
}

}  // namespace
