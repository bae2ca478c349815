// A pop-up after another run changed the data file: the records are the
// file's, the screen stays on the record it was on where that record is
// still there, and a file that cannot be read leaves the image as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/kestrune.h"
#include "store/rules.h"
#include "store/store.h"
#include "support/fixture.h"

namespace {

using kstest::kToday;
using kstest::T;

struct Reload : ::testing::Test {
  kstest::World image;  // the program as the pop-down left it
  kstest::World script; // a quiet run while it was down
  int n = 0;

  void SetUp() override {
    image.Defaults("work");
    n = image.st.slotCount;
    const char* keys[] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; ++i)
      kstest::PutRecord(image.st, n - 4 + i, {.key1 = keys[i], .date = kToday, .start = T(8 + i, 0),
                                              .stop = i == 2 ? 0 : T(8 + i, 30)});
    ks::SetCurrentIndex(image.st, n - 2);  // on C, which runs
    ks::SetWord(image.st.sb, ks::pos::kPreviousIndex, n - 1);
    ks::SetWord(image.st.sb, ks::pos::kTopIndex, n - 10);
    ks::SetByte(image.st.sb, ks::pos::kCurrentField, ks::kFKey2);
    ks::MarkChanged(image.st);
    ASSERT_EQ(ks::WriteDataFile(image.st, image.pf, false), 0);
    ASSERT_EQ(script.LoadAsAtStart(image.Path("work")), 0);
  }
  void StoreScript() {
    ks::MarkChanged(script.st);
    ASSERT_EQ(ks::WriteDataFile(script.st, script.pf, false), 0);
    ks::FileCloseAll(script.pf.files);
  }
  std::string Key1(int rec) { return ks::Trim(ks::GetField(image.st, rec, ks::kFKey1)); }
};

TEST_F(Reload, TheScreenStaysOnItsRecordWhereverTheScriptMovedIt) {
  // The script stops C and adds a record after E: every record moves down one.
  int c = 0;
  for (int i = 1; i <= n; ++i)
    if (ks::Trim(ks::GetField(script.st, i, ks::kFKey1)) == "C") c = i;
  ASSERT_GT(c, 0);
  ks::SetRecStop(script.st, c, T(10, 45));
  ks::InsertAt(script.st, n);
  kstest::PutRecord(script.st, n, {.key1 = "Script", .date = kToday, .start = T(13, 0)});
  StoreScript();

  ks::ReloadKeepingScreen(image.st, image.pf);
  EXPECT_EQ(Key1(n), "Script");
  ASSERT_EQ(Key1(ks::CurrentIndex(image.st)), "C");
  EXPECT_EQ(ks::CurrentIndex(image.st), n - 3);
  EXPECT_EQ(ks::RecStop(image.st, n - 3), T(10, 45)) << "the script's stop, not the image's running record";
  EXPECT_EQ(Key1(ks::GetWord(image.st.sb, ks::pos::kPreviousIndex)), "D");
  EXPECT_EQ(ks::GetWord(image.st.sb, ks::pos::kTopIndex), n - 11);
  EXPECT_EQ(ks::GetByte(image.st.sb, ks::pos::kCurrentField), ks::kFKey2);
  EXPECT_EQ(ks::GetByte(image.st.sb, ks::pos::kChanged), ks::val::kChangedClean);
}

TEST_F(Reload, ARecordThatIsGoneLeavesTheScreenOnTheNewest) {
  for (int i = 1; i <= n; ++i)
    if (ks::Trim(ks::GetField(script.st, i, ks::kFKey1)) == "C") script.st.slot[static_cast<size_t>(i)] = ks::EmptyRecord();
  StoreScript();
  ks::ReloadKeepingScreen(image.st, image.pf);
  EXPECT_EQ(ks::CurrentIndex(image.st), n);
  EXPECT_EQ(Key1(n), "E");
  for (int i = 1; i <= n; ++i) EXPECT_NE(Key1(i), "C");
}

TEST_F(Reload, AFileThatCannotBeReadLeavesTheImage) {
  const std::string name = image.Path("work.dat");
  for (bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "removed" : "made a directory");
    std::filesystem::remove_all(name);
    if (!missing) std::filesystem::create_directory(name);
    ks::ReloadKeepingScreen(image.st, image.pf);
    ks::FileCloseAll(image.pf.files);
    EXPECT_EQ(ks::CurrentIndex(image.st), n - 2);
    EXPECT_EQ(Key1(n - 2), "C");
    EXPECT_EQ(ks::RecStop(image.st, n - 2), 0);
    // The next store writes the image.
    EXPECT_EQ(ks::GetByte(image.st.sb, ks::pos::kChanged), ks::val::kChangedStore);
  }
  std::filesystem::remove_all(name);
}

}  // namespace
