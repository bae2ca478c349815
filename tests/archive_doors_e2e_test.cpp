// The archive and the default export file on the real binary: an append
// repeated after a store that died is not written twice, a damaged archive
// gives only its sound records, a large one is read within the dates asked
// for, and a link planted at the default export file is never written
// through, however the data file's name is written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "store/store.h"
#include "support/ring_json.h"
#include "support/tool_run.h"

namespace {

using kstest::Ran;
namespace xkey = kstest::xkey;

class ArchiveDoorsE2E : public kstest::ToolRunTest {
 protected:
  // The 80-byte record of the data file that holds text.
  std::string FileRecordWith(const std::string& text) {
    const std::string dat = kstest::FileBytes(Path("work.dat"));
    size_t at = dat.find(text);
    if (at == std::string::npos) return std::string();
    return dat.substr(at - at % 80, 80);
  }
};

constexpr const char* kOldAndNew =
    "[{\"key1\":\"Old1\",\"start\":\"2025-06-01T08:00:00\",\"end\":\"2025-06-01T09:00:00\"},"
    "{\"key1\":\"Old2\",\"start\":\"2025-06-02T08:00:00\",\"end\":\"2025-06-02T09:00:00\"},"
    "{\"key1\":\"Keep\",\"start\":\"2026-12-19T08:00:00\",\"end\":\"2026-12-19T09:00:00\"}]";

// A store that appended the records leaving the ring and died before the
// data file was replaced: the next store finds the same records leaving
// and appends only those the archive does not end with.
TEST_F(ArchiveDoorsE2E, AnAppendRepeatedAfterADeadStoreIsNotWrittenTwice) {
  Write("ring.json", kOldAndNew);
  ASSERT_EQ(Run({"work", "--import=ring.json"}).status, 0);
  const std::string dat = kstest::FileBytes(Path("work.dat"));
  const std::string old1 = FileRecordWith("Old1"), old2 = FileRecordWith("Old2");
  ASSERT_EQ(old1.size(), 80u);
  ASSERT_EQ(old2.size(), 80u);
  // Both expire at the start, the later first (the check runs from the newest).
  struct Case {
    const char* what;
    std::string archive;
  } cases[] = {
      {"the whole append", old2 + old1},
      {"its first record", old2},
      {"an earlier record, then the whole append", old1 + old2 + old1},
  };
  for (const Case& c : cases) {
    Write("work.dat", dat);
    Write("work.arc", c.archive);
    chmod(Path("work.arc").c_str(), 0600);
    Ran r = Run({"work", "/X/N"});
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    const std::string arc = kstest::FileBytes(Path("work.arc"));
    const std::string want = c.archive.size() == 80 ? old2 + old1 : c.archive;
    EXPECT_EQ(arc.size(), want.size()) << c.what;
    EXPECT_TRUE(arc == want) << c.what;
  }
  // With nothing there yet, both are appended once.
  Write("work.dat", dat);
  std::filesystem::remove(Path("work.arc"));
  ASSERT_EQ(FirstRunInTerminal({"work", "/N"}), 0);
  EXPECT_TRUE(kstest::FileBytes(Path("work.arc")) == old2 + old1);
}

// Records of a damaged archive whose date, start or stop no data file holds
// are left out of --export and --report and counted on standard error.
TEST_F(ArchiveDoorsE2E, ADamagedArchiveGivesOnlyItsSoundRecords) {
  ASSERT_EQ(FirstRunInTerminal({"work", "/N"}), 0);
  auto rec = [](const std::string& key, int date, int start, int stop) {
    std::string r = kstest::PackedRecord({.key1 = key, .date = date, .start = start, .stop = stop});
    r.resize(80, '\0');
    return r;
  };
  std::string arc = rec("Good1", ks::DayNumber(2025, 3, 1), 1440, 1620) +
                    rec("Good2", ks::DayNumber(2025, 3, 2), 1440, 0);  // still running when it left
  std::string bad = rec("Bad1", ks::DayNumber(2025, 3, 3), 1440, 1620);
  bad[54] = '\xff';  // a byte no pair holds
  arc += bad;
  arc += rec("Bad2", ks::DayNumber(2025, 2, 29), 1440, 1620);  // no leap day in 2025
  arc += rec("Bad3", ks::DayNumber(2025, 3, 4), 4321, 4400);   // past the day's end
  arc += rec("Bad4", 0, 1440, 1620);                             // no date
  arc += std::string(80, '\x9f');                                // noise
  arc += rec("Good3", ks::DayNumber(2025, 3, 5), 1440, 1620);
  Write("work.arc", arc);
  Ran r = Run({"work", "--export=comma", "--archive"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out), 16 + 3) << r.out;
  for (const char* good : {"Good1", "Good2", "Good3"}) EXPECT_NE(r.out.find(good), std::string::npos) << good;
  EXPECT_EQ(r.out.find("Bad"), std::string::npos) << r.out;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("5 damaged records of"), std::string::npos) << r.err;
  r = Run({"work", "--report", "--archive"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Bad"), std::string::npos);
  EXPECT_NE(r.out.find("Good3"), std::string::npos);
}

// An archive larger than one run takes is read only within --from and
// --to, and refused with one line without them.
TEST_F(ArchiveDoorsE2E, ALargeArchiveIsReadWithinTheDatesAskedFor) {
  ASSERT_EQ(FirstRunInTerminal({"work", "/N"}), 0);
  std::string arc;
  arc.reserve(300000u * 80u);
  for (int i = 0; i < 300000; ++i) {
    std::string r = kstest::PackedRecord({.key1 = "A" + std::to_string(i % 1000),
                                          .date = ks::DayNumber(1990 + i / 10000, 1 + i / 800 % 12, 1 + i % 28),
                                          .start = 180 + i % 200, .stop = 400 + i % 200});
    r.resize(80, '\0');
    arc += r;
  }
  Write("work.arc", arc);
  Ran r = Run({"work", "--export=comma", "--archive"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("narrow them with --from and --to"), std::string::npos) << r.err;
  r = Run({"work", "--export=comma", "--archive", "--from=2005-03-01", "--to=2005-03-31"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Year 2005 holds records 150000..159999; March holds those whose i / 800 % 12 is 2.
  int march = 0;
  for (int i = 150000; i < 160000; ++i) march += i / 800 % 12 == 2;
  EXPECT_EQ(Lines(r.out), march);
}

// 50 records fill the ring (see FullRingJson).
std::string FullRing() { return kstest::FullRingJson(); }

// An archive that cannot be written (a directory, a FIFO, a link, an
// immutable file) stops no store: the records it would take stay in the
// ring (nothing expires, a full ring takes no new record), everything else
// is stored, and the run says once what is wrong with the archive.
TEST_F(ArchiveDoorsE2E, AnArchiveThatCannotBeWrittenLosesNothing) {
  Write("ring.json", FullRing());
  ASSERT_EQ(Run({"work", "--import=ring.json"}).status, 0);
  const std::string ring = kstest::FileBytes(Path("work.dat"));
  Write("other", "x");
  struct Kind {
    const char* name;
    std::function<bool()> make;
    const char* says;
  };
  const std::vector<Kind> kinds = {
      {"directory", [&] { return mkdir(Path("work.arc").c_str(), 0700) == 0; }, "not a regular file"},
      {"FIFO", [&] { return mkfifo(Path("work.arc").c_str(), 0600) == 0; }, "not a regular file"},
      {"link", [&] { return symlink(Path("other").c_str(), Path("work.arc").c_str()) == 0; }, "not a regular file"},
      {"immutable file",
       [&] {
         Write("work.arc", "");
         return std::system(("chattr +i '" + Path("work.arc") + "' 2>/dev/null").c_str()) == 0;
       },
       "permission denied"},
  };
  for (const Kind& k : kinds) {
    Write("work.dat", ring);
    if (!k.make()) {
      std::filesystem::remove(Path("work.arc"));
      continue;  // an immutable file needs a file system and rights that allow it
    }
    // A quiet run asked to open a record on the full ring: refused, status 1.
    Ran r = Run({"work", "/X/O"});
    EXPECT_EQ(r.status, 1) << k.name;
    EXPECT_EQ(Lines(r.err), 1) << k.name << ": " << r.err;
    EXPECT_NE(r.err.find("work.arc"), std::string::npos) << k.name << ": " << r.err;
    EXPECT_NE(r.err.find(k.says), std::string::npos) << k.name << ": " << r.err;
    std::string out = Run({"work", "--export=comma"}).out;
    EXPECT_EQ(Lines(out), 50) << k.name;
    EXPECT_NE(out.find("\"Old1\""), std::string::npos) << k.name;
    EXPECT_NE(out.find("\"Old2\""), std::string::npos) << k.name;
    // Without a record to open the run ends well, and says it once.
    r = Run({"work", "/X/N"});
    EXPECT_EQ(r.status, 0) << k.name << ": " << r.err;
    EXPECT_EQ(Lines(r.err), 1) << k.name << ": " << r.err;
    if (std::system(("chattr -i '" + Path("work.arc") + "' 2>/dev/null").c_str()) != 0) {}
    std::filesystem::remove(Path("work.arc"));
  }
  // Mended, the archive takes the record that expires.
  Ran r = Run({"work", "/X/N"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(std::filesystem::file_size(Path("work.arc")), 80u);
  EXPECT_EQ(Run({"work", "--export=comma"}).out.find("\"Old2\""), std::string::npos);
}

// On the data screen F5 on the full ring is refused with the reason in the
// help area; the run goes on and stores what was typed.
TEST_F(ArchiveDoorsE2E, F5OnAFullRingWithABrokenArchive) {
  Write("ring.json", FullRing());
  ASSERT_EQ(Run({"work", "--import=ring.json"}).status, 0);
  ASSERT_EQ(mkdir(Path("work.arc").c_str(), 0700), 0);
  kstest::PtyScreen t;
  StartDataScreen(t, {"work"}, true);
  Key(t, xkey::F(5));
  ASSERT_TRUE(t.WaitForText("The ring is full")) << t.Text();
  EXPECT_NE(t.Text().find("no record was overwritten"), std::string::npos) << t.Text();
  t.Send("Typed");
  t.Pump(200);
  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();
  const std::string out = Run({"work", "--export=comma"}).out;
  EXPECT_EQ(Lines(out), 50);
  EXPECT_NE(out.find("\"Old1\""), std::string::npos);
  EXPECT_NE(out.find("\"Typed"), std::string::npos) << out;
}

// The default export file is the one in the data file's directory named
// after its base, however the stored export name writes it: a link planted
// there is never written through.
TEST_F(ArchiveDoorsE2E, ExportLinkNeverFollowed) {
  ASSERT_EQ(FirstRunInTerminal({"work", "/N"}), 0);  // stored export name "work.exp"
  Write("victim", "mine\n");
  ASSERT_EQ(symlink(Path("victim").c_str(), Path("work.exp").c_str()), 0);
  kstest::PtyScreen t;
  StartDataScreen(t, {Path("work")}, true);  // the same file by its full path
  Key(t, xkey::F(2));
  ASSERT_TRUE(t.WaitForRow(8, "Comma delimited")) << t.Text();
  Key(t, xkey::F(2));
  t.Pump(500);
  EXPECT_NE(t.Row(1).find("Export"), std::string::npos) << t.Text();  // refused: the screen stays
  Key(t, xkey::Esc);
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();
  EXPECT_EQ(kstest::FileBytes(Path("victim")), "mine\n");
}

}  // namespace
