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

}  // namespace
