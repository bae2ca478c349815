// Finding the HelpStore block and its bases, in a small fixture and (when
// the build made it) in the real block.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "help_fixture_test.h"
#include "support/memory_file_system.h"
#include "store/store.h"

using namespace ks;
using helpfix::HelpFixture;

// Checks how LocateHelpStore finds the marker record and derives the other bases from it. The file
// has to be open as file 1 with 80-byte records before the call, and the results are read back
// from the settings pairs. A block is accepted only if the marker's count matches the records that
// follow it and leaves room for a manual; a refusal leaves the help base unchanged. The last tests
// use the packed block and a large file.
TEST(HelpStoreLocate, WritesEveryBaseFromTheMarkerPosition) {
  kstest::World w;
  HelpFixture f = helpfix::UseHelpStore(w);
  EXPECT_EQ(GetPair(w.st.sb, pos::kHelpBase), f.H);
  EXPECT_EQ(GetPair(w.st.sb, pos::kWelcomeBase), f.W);
  EXPECT_EQ(GetPair(w.st.sb, pos::kQuickStartBase), f.Q);
  EXPECT_EQ(GetPair(w.st.sb, pos::kSampleBase), f.S);
  EXPECT_EQ(GetPair(w.st.sb, pos::kManualBase), f.M);
  EXPECT_EQ(GetPair(w.st.sb, pos::kManualPosition), f.M);
}

TEST(HelpStoreLocate, RefusesMissingTruncatedOrShortBlocks) {
  HelpFixture good = helpfix::BuildHelpStore();
  struct Case {
    const char* what;
    std::vector<std::string> recs;
  };
  std::vector<Case> cases;
  {
    Case c{"no marker", good.recs};
    c.recs[good.H] = helpfix::Pad("an ordinary record");
    cases.push_back(c);
  }
  {
    // The marker still promises the old count, so losing one record leaves the file one short of
    // it.
    Case c{"last record lost", good.recs};
    c.recs.pop_back();
    cases.push_back(c);
  }
  {
    Case c{"a record added after the block", good.recs};
    c.recs.push_back(helpfix::Pad("trailing junk"));
    cases.push_back(c);
  }
  {
    // A marker whose count fits, but the block cannot hold a manual.
    std::vector<std::string> recs{std::string(), helpfix::Pad("image")};
    // The count of 3 is right for the three records below, so only the size of the block can cause
    // the refusal.
    recs.push_back(helpfix::Pad(std::string(kHelpStoreMarker) + "3"));
    for (int i = 0; i < 3; ++i) recs.push_back(helpfix::Pad("text"));
    cases.push_back({"too short", recs});
  }
  cases.push_back({"empty file", {std::string()}});
  for (const Case& c : cases) {
    kstest::World w;
    w.Defaults();
    // Defaults has already set a help base. Saving it here shows that a refused file does not
    // overwrite it.
    int before = GetPair(w.st.sb, pos::kHelpBase);
    helpfix::WriteRecords(w.Path("image.bin"), c.recs);
    ASSERT_EQ(FileOpenRandom(w.pf.files, 1, w.Path("image.bin"), true, 80), 0) << c.what;
    EXPECT_FALSE(LocateHelpStore(w.st, w.pf, 1)) << c.what;
    EXPECT_EQ(GetPair(w.st.sb, pos::kHelpBase), before) << c.what;
  }
}

TEST(HelpStoreLocate, RealBlockHoldsTheTexts) {
  std::string path = kstest::HelpStorePath();
  if (path.empty()) GTEST_SKIP() << "the build made no HelpStore block";
  kstest::World w;
  w.Defaults();
  ASSERT_EQ(FileOpenRandom(w.pf.files, 1, path, true, 80), 0);
  ASSERT_TRUE(LocateHelpStore(w.st, w.pf, 1));
  long h = GetPair(w.st.sb, pos::kHelpBase);
  std::string rec;
  ASSERT_EQ(FileReadRecord(w.pf.files, 1, h + 1, rec), 0);
  EXPECT_EQ(helpfix::Trim(rec),
            "Please enter or change your primary key.  You can change the name, size, and");
  ASSERT_EQ(FileReadRecord(w.pf.files, 1, GetPair(w.st.sb, pos::kWelcomeBase) + 1, rec), 0);
  EXPECT_NE(rec.find("Welcome to Kestrune!"), std::string::npos);
  long total = FileLength(w.pf.files, 1) / 80;
  ASSERT_EQ(FileReadRecord(w.pf.files, 1, total, rec), 0);
  EXPECT_EQ(rec, std::string(80, '\xEC'));
}

// A block far into a large file (a debugging build of the program) is
// numbered from inside the file, so its bases keep the defaults and fit a
// settings pair.
TEST(HelpStoreLocate, BlockDeepInALargeFileGetsTheDefaultBases) {
  // The first pass uses the built program; the empty path makes the second pass generate its own
  // file.
  for (const std::string& path : {std::string(KS_BINARY), std::string()}) {
    kstest::World w;
    w.Defaults();
    std::string file = path;
    if (file.empty()) {
      // Entry 0 is not written: records 1..39999 are the image, 40000 the marker.
      std::vector<std::string> recs(40000, helpfix::Pad("image"));
      // The manual begins 389 records after the marker, as 2019 - 1630 shows, so a count of 400 is
      // enough to hold one.
      recs.push_back(helpfix::Pad(std::string(kHelpStoreMarker) + "400"));
      for (int i = 0; i < 400; ++i) recs.push_back(helpfix::Pad("line " + std::to_string(i + 1)));
      file = w.Path("large.bin");
      helpfix::WriteRecords(file, recs);
    }
    ASSERT_EQ(FileOpenRandom(w.pf.files, 1, file, true, 80), 0);
    ASSERT_TRUE(LocateHelpStore(w.st, w.pf, 1)) << file;
    EXPECT_EQ(GetPair(w.st.sb, pos::kHelpBase), 1630);
    EXPECT_EQ(GetPair(w.st.sb, pos::kManualBase), 2019);
    std::string rec;
    // After the call, record 1630 is the marker, although it is the 40000th record of the
    // generated file. Numbers on file 1 are thus shifted by 38370.
    ASSERT_EQ(FileReadRecord(w.pf.files, 1, 1630, rec), 0);
    EXPECT_EQ(rec.compare(0, std::string(kHelpStoreMarker).size(), kHelpStoreMarker), 0);
    ASSERT_EQ(FileReadRecord(w.pf.files, 1, 1631, rec), 0);
    if (path.empty()) EXPECT_EQ(helpfix::Trim(rec), "line 1");
    else EXPECT_EQ(helpfix::Trim(rec).substr(0, 24), "Please enter or change y");
    long total = FileLength(w.pf.files, 1) / 80;
    ASSERT_EQ(FileReadRecord(w.pf.files, 1, total, rec), 0);
    EXPECT_EQ(helpfix::Trim(rec), path.empty() ? "line 400" : std::string(80, '\xEC'));
  }
}

namespace {

// An ELF header (64-bit, this machine's byte order) whose section header
// table ends at byte end, padded to one record.
std::string ElfHeaderEndingAt(long long end) {
  Elf64_Ehdr h{};
  std::memcpy(h.e_ident, ELFMAG, SELFMAG);
  h.e_ident[EI_CLASS] = ELFCLASS64;
  h.e_ident[EI_DATA] = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
  h.e_shentsize = 64;
  h.e_shnum = 2;
  h.e_shoff = static_cast<Elf64_Off>(end - 128);
  std::string rec(reinterpret_cast<const char*>(&h), sizeof h);
  rec.resize(80, '\0');
  return rec;
}

}  // namespace

// The block lies right after the program's image: the ELF header says
// where, and two records are all that is read. A header that points
// elsewhere (at the stray marker, past the end, into the block) or a file
// that is no ELF file falls back to the search from the end, with the same
// bases.
TEST(HelpStoreLocate, ReadsTheMarkerWhereTheElfImageEnds) {
  const HelpFixture good = helpfix::BuildHelpStore();
  const long long markerAt = (good.H - 1) * 80LL;
  struct Case {
    const char* what;
    std::string head;  // record 1; empty: the fixture's own
    bool direct;       // found without the search
  };
  const Case cases[] = {
      {"table ends inside the record before the marker", ElfHeaderEndingAt(markerAt - 30), true},
      {"table ends on the marker's boundary", ElfHeaderEndingAt(markerAt), true},
      {"table ends at the stray marker", ElfHeaderEndingAt(markerAt - 80), false},
      {"table ends inside the block", ElfHeaderEndingAt(markerAt + 800), false},
      {"table ends past the file", ElfHeaderEndingAt(good.total() * 80LL + 8000), false},
      {"no ELF file", "", false},
  };
  for (const Case& c : cases) {
    kstest::World w;
    w.Defaults();
    HelpFixture f = good;
    if (!c.head.empty()) f.recs[1] = c.head;
    std::string bytes;
    for (size_t i = 1; i < f.recs.size(); ++i) bytes += f.recs[i];
    kstest::MemoryFileSystem mem;
    ASSERT_TRUE(mem.PutFile("/image", bytes)) << c.what;
    w.pf.files.fs = &mem;
    ASSERT_EQ(FileOpenRandom(w.pf.files, 1, "/image", true, 80), 0) << c.what;
    mem.bytesRead = 0;
    ASSERT_TRUE(LocateHelpStore(w.st, w.pf, 1)) << c.what;
    EXPECT_EQ(GetPair(w.st.sb, pos::kHelpBase), f.H) << c.what;
    EXPECT_EQ(GetPair(w.st.sb, pos::kManualBase), f.M) << c.what;
    if (c.direct) EXPECT_EQ(mem.bytesRead, 160u) << c.what;
    else EXPECT_GT(mem.bytesRead, 160u) << c.what;
    FileCloseAll(w.pf.files);
  }
}

// The program as built: its block is found from two records, at the
// default bases, and its first message reads as written.
TEST(HelpStoreLocate, ProgramFindsItsOwnBlockFromTwoRecords) {
  std::ifstream in(KS_BINARY, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 80u * kDefaultHelpBase);
  kstest::World w;
  w.Defaults();
  kstest::MemoryFileSystem mem;
  ASSERT_TRUE(mem.PutFile("/kestrune", bytes));
  w.pf.files.fs = &mem;
  ASSERT_EQ(FileOpenRandom(w.pf.files, 1, "/kestrune", true, 80), 0);
  mem.bytesRead = 0;
  ASSERT_TRUE(LocateHelpStore(w.st, w.pf, 1));
  EXPECT_EQ(mem.bytesRead, 160u);
  EXPECT_EQ(GetPair(w.st.sb, pos::kHelpBase), kDefaultHelpBase);
  std::string rec;
  ASSERT_EQ(FileReadRecord(w.pf.files, 1, kDefaultHelpBase + 1, rec), 0);
  EXPECT_EQ(helpfix::Trim(rec), "Please enter or change your primary key.  You can change the name, size, and");
  FileCloseAll(w.pf.files);
}

// The program's image does not change while it runs: a help message shown
// again (a quiet run on a full ring shows one twice) comes from memory, as
// it stood, and every other message is read from the image as before.
TEST(HelpStoreLocate, MessageShownAgainIsNotReadAgain) {
  std::ifstream in(KS_BINARY, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  kstest::World w;
  w.Defaults();
  kstest::MemoryFileSystem mem;
  ASSERT_TRUE(mem.PutFile("/kestrune", bytes));
  w.pf.files.fs = &mem;
  ASSERT_EQ(FileOpenRandom(w.pf.files, kHelpFileNo, "/kestrune", true, 80), 0);
  ASSERT_TRUE(LocateHelpStore(w.st, w.pf, kHelpFileNo));
  struct Step {
    int message;
    size_t preads;       // reads of the image it takes
    const char* starts;  // how its first line begins
  } steps[] = {{17, 3, "The oldest record slot will be deleted"},
               {17, 0, "The oldest record slot will be deleted"},
               {1, 3, "Please enter or change your primary key."},
               {17, 3, "The oldest record slot will be deleted"},
               {17, 0, "The oldest record slot will be deleted"}};
  std::map<int, std::string> shown;
  for (const Step& s : steps) {
    mem.preads = 0;
    ShowHelpMessage(w.st, w.pf, s.message);
    EXPECT_EQ(mem.preads, s.preads) << s.message;
    const std::string lines = w.Row(22) + "|" + w.Row(23) + "|" + w.Row(24);
    EXPECT_EQ(lines.rfind(s.starts, 0), 0u) << lines;
    if (shown.count(s.message)) {
      EXPECT_EQ(lines, shown[s.message]) << s.message;
    }
    shown[s.message] = lines;
  }
  FileCloseAll(w.pf.files);
}
