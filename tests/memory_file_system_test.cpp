// The memory file system the fuzz targets store on answers as the disk does
// where the program relies on it: the data lock keeps a second run out, also
// after a store replaced the file; a store goes through a new file and keeps
// every record; nothing stays open or behind, and the lock given back goes
// to the next run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data_lock.h"
#include "store/store.h"
#include "support/fixture.h"
#include "support/memory_file_system.h"

namespace {

TEST(MemoryFileSystem, LockLoadAndStoresWorkAsOnDisk) {
  kstest::MemoryFileSystem fs;  // outlives the world, whose files close through it
  ASSERT_TRUE(fs.MakeDirectory("/m"));
  kstest::World w;
  kstest::UseMemoryFiles(w.pf.files, fs);
  const std::string base = "/m/kestrune";
  auto secondRunIsKeptOut = [&] {
    ks::DataLock second;
    bool inUse = false;
    return ks::AcquireDataLock(base + ".dat", second, &inUse, fs) == 0 && inUse && !second.Held();
  };

  bool inUse = true;
  ASSERT_EQ(ks::AcquireDataLock(base + ".dat", w.st.dataLock, &inUse, fs), 0);
  EXPECT_FALSE(inUse);
  EXPECT_TRUE(secondRunIsKeptOut());
  ASSERT_EQ(w.LoadAsAtStart(base), 0);

  kstest::PutRecord(w.st, 1, {.key1 = "first", .date = kstest::kToday, .start = kstest::T(8, 0)});
  ks::MarkChanged(w.st);
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  kstest::PutRecord(w.st, 2, {.key1 = "second", .date = kstest::kToday, .start = kstest::T(9, 0)});
  ks::MarkChanged(w.st);
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  EXPECT_TRUE(secondRunIsKeptOut());

  ASSERT_EQ(ks::LoadDataFile(w.st, w.pf), 0);
  ASSERT_EQ(ks::ReadSlots(w.st, w.pf), 0);
  EXPECT_EQ(ks::GetField(w.st, 1, ks::kFKey1).substr(0, 5), "first");
  EXPECT_EQ(ks::GetField(w.st, 2, ks::kFKey1).substr(0, 6), "second");
  ks::FileClose(w.pf.files, ks::kDataFileNo);
  EXPECT_EQ(fs.Names(), (std::vector<std::string>{"/", "/m", "/m/kestrune.dat"}));
  ASSERT_NE(fs.FileBytes(base + ".dat"), nullptr);
  EXPECT_EQ(fs.FileBytes(base + ".dat")->size(),
            static_cast<size_t>(ks::kHeaderRecords + w.st.slotCount) * ks::kFileRecLen);
  w.st.dataLock.Release();
  EXPECT_EQ(fs.OpenDescriptors(), 0u);
  ks::DataLock next;  // given back, the lock goes to the next run
  ASSERT_EQ(ks::AcquireDataLock(base + ".dat", next, &inUse, fs), 0);
  EXPECT_FALSE(inUse);
  EXPECT_TRUE(next.Held());
}

}  // namespace
