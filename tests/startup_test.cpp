// Start-up on real files: new data files, base names, fatal ends and switches.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app_fixture_test.h"
#include "platform/keys.h"
#include "store/store.h"

namespace {

using apptest::DateOf;
using apptest::MakeRecord;
using apptest::Slots;
using apptest::StartOf;
using apptest::StartWorld;
using apptest::StopOf;

using kstest::kToday;

// The primary key takes the record's first ten bytes. Unused positions may hold blanks, as in the
// file, or NULs, as in memory, so both are cut off and the key compares equal to the plain word; a
// blank key comes back empty.
std::string Key1(const std::string& rec) {
  std::string k = rec.substr(0, 10);
  while (!k.empty() && (k.back() == ' ' || k.back() == '\0')) k.pop_back();
  return k;
}

// The slots of the data file whose primary key is key1.
std::vector<std::string> WithKey(const std::string& bytes, const std::string& key1) {
  std::vector<std::string> out;
  for (const std::string& s : Slots(bytes))
    if (Key1(s) == key1) out.push_back(s);
  return out;
}

bool Exists(const std::string& p) { return std::filesystem::exists(p); }

// A quiet run's new file holds only what it was asked for: the samples
// would count in every total it is then used for.
TEST(StartupNewFile, QuietOpenWritesAnOpenRecordAndTheFirstRunFilesButNoSamples) {
  StartWorld w;
  ASSERT_FALSE(w.st.exePath.empty()) << "the test HelpStore was not built";
  EXPECT_EQ(w.Run({w.Path("work"), "/X", "/O"}), 0);
  std::string bytes = kstest::FileBytes(w.Path("work.dat"));
  ASSERT_EQ(bytes.size(), 80u * (8 + 50));
  int records = 0;
  for (const std::string& s : Slots(bytes))
    if (s != std::string(62, '\0')) {
      // An unused slot comes back from Slots as 62 NULs, so anything else counts as a record;
      // samples would show here as a count above one and as dates of the day before.
      ++records;
      EXPECT_EQ(DateOf(s), kToday);
      // Times are counted in ticks of 20 seconds, 180 to the hour, so 9:00 is tick 1620. A stop of
      // 0 marks a record that is still open.
      EXPECT_EQ(StartOf(s), 9 * 180);
      EXPECT_EQ(StopOf(s), 0);
    }
  EXPECT_EQ(records, 1);
  EXPECT_NE(kstest::FileBytes(w.Path("kestrune.doc")).find("/X"), std::string::npos);
  EXPECT_EQ(access(w.Path("ks").c_str(), X_OK), 0);
}

// Without "/X" the run goes on to the data screen, and such a first run also fills the new file
// with 16 samples dated yesterday. The Esc queued by beforeLoop ends it; "/O" adds the one open
// record of today.
TEST(StartupNewFile, FirstRunInTheTerminalWritesSamplesAnOpenRecordAndTheFirstRunFiles) {
  StartWorld w;
  ASSERT_FALSE(w.st.exePath.empty()) << "the test HelpStore was not built";
  w.beforeLoop = [&] { w.keys.Push(ks::kKeyEsc); };
  EXPECT_EQ(w.Run({w.Path("work"), "/O"}), 0);
  std::string bytes = kstest::FileBytes(w.Path("work.dat"));
  ASSERT_EQ(bytes.size(), 80u * (8 + 50));
  int samples = 0, open = 0;
  for (const std::string& s : Slots(bytes)) {
    if (s == std::string(62, '\0')) continue;
    if (DateOf(s) == kToday - 1) ++samples;
    if (DateOf(s) == kToday && StopOf(s) == 0) {
      ++open;
      EXPECT_EQ(StartOf(s), 9 * 180);
    }
  }
  EXPECT_EQ(samples, 16);
  EXPECT_EQ(open, 1);
  int firstSample = 0;  // the first sample line, with its times
  for (const std::string& s : WithKey(bytes, "Internal"))
    if (s.compare(24, 21, "Mail and day planning") == 0) {
      ++firstSample;
      EXPECT_EQ(StartOf(s), 8 * 180);
      // A minute is three ticks, so the sample runs from 1440 to 1440 + 75 = 1515, that is from
      // 8:00 to 8:25.
      EXPECT_EQ(StopOf(s), 8 * 180 + 25 * 3);
    }
  EXPECT_EQ(firstSample, 1);

  std::string doc = kstest::FileBytes(w.Path("kestrune.doc"));
  EXPECT_NE(doc.find("/X"), std::string::npos);
  std::string script = kstest::FileBytes(w.Path("ks"));
  EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u);
  EXPECT_NE(script.find(w.st.exePath), std::string::npos);
  EXPECT_NE(script.find("\"$@\""), std::string::npos);
  EXPECT_EQ(access(w.Path("ks").c_str(), X_OK), 0);
}

// Links planted at the first-run files' names beside the program: the
// files they point to keep their bytes and get no run bits.
TEST(StartupNewFile, FirstRunFilesAreNeverWrittenThroughAPlantedLink) {
  StartWorld w;
  ASSERT_FALSE(w.st.exePath.empty()) << "the test HelpStore was not built";
  const std::string victim = w.Path("victim");
  std::ofstream(victim) << "mine";
  std::filesystem::permissions(victim, std::filesystem::perms(0600));
  ASSERT_EQ(symlink(victim.c_str(), w.Path("kestrune.doc").c_str()), 0);
  // This link points to a name that does not exist yet. Writing through it would create "made",
  // which the last check looks for; the first link has an existing target, whose bytes and mode
  // are compared instead.
  ASSERT_EQ(symlink(w.Path("made").c_str(), w.Path("ks").c_str()), 0);
  EXPECT_EQ(w.Run({w.Path("work"), "/X", "/N"}), 0);
  EXPECT_EQ(kstest::FileBytes(victim), "mine");
  struct stat sb {};
  ASSERT_EQ(stat(victim.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 07777, 0600u);
  EXPECT_FALSE(Exists(w.Path("made")));
}

// On the 1st the samples are dated the last day of the month before, not
// day 0 of this month.
TEST(StartupNewFile, SamplesOnTheFirstOfTheMonthAreDatedTheDayBefore) {
  StartWorld w;
  w.clock.Set(2027, 3, 1, 9, 0, 0);
  w.beforeLoop = [&] { w.keys.Push(ks::kKeyEsc); };
  EXPECT_EQ(w.Run({w.Path("work"), "/N"}), 0);
  int samples = 0;
  for (const std::string& s : Slots(kstest::FileBytes(w.Path("work.dat"))))
    if (s != std::string(62, '\0')) {
      ++samples;
      EXPECT_EQ(DateOf(s), ks::DayNumber(2027, 2, 28));
    }
  EXPECT_EQ(samples, 16);
}

// The trace of "/D": each tag as it stands on row 21 while it waits.
struct TraceKeys : ks::KeySource {
  ks::Platform* pf = nullptr;
  std::vector<std::string> tags;
  std::string Poll() override { return std::string(); }
  std::string Wait() override {
    std::string row = ks::RowText(pf->screen, 21);
    // Leading dashes and trailing blanks are cut: "--SF   " gives b 2 and e 3, hence "SF". A row
    // of blanks gives b 0 and e npos; e - b + 1 then wraps round to 0, and the tag is empty.
    size_t b = row.find_first_not_of('-');
    size_t e = row.find_last_not_of(' ');
    tags.push_back(b == std::string::npos ? std::string() : row.substr(b, e - b + 1));
    return " ";
  }
  void Drain() override {}
};

TEST(StartupSwitches, TraceShowsTheStartUpTagsInOrder) {
  StartWorld w;
  TraceKeys trace;
  trace.pf = &w.pf;
  w.pf.keys = &trace;
  EXPECT_EQ(w.Run({w.Path("work"), "/X", "/D", "/N"}), 0);
  const std::string want[] = {"KSalive",      "in", "DM", "S1", "ph", "hm/",  "PH|/",
                              "fg",           "FG", "siKS 1013 0", "SIKS 1013 0", "SF92a 0", "SF",
                              "XD"};
  size_t at = 0;
  // The wanted tags must come in this order, but others may stand between them: at moves on when
  // the current one is found. An entry that ends in a slash, such as "hm/", is compared over its
  // own length alone, since the rest of a path follows it.
  for (const std::string& tag : trace.tags)
    if (at < std::size(want) &&
        (want[at].back() == '/' ? tag.compare(0, want[at].size(), want[at]) == 0  // paths
                                : tag == want[at]))
      ++at;
  std::string all;
  for (const std::string& tag : trace.tags) all += tag + "\n";
  EXPECT_EQ(at, std::size(want)) << "missing " << (at < std::size(want) ? want[at] : "") << "\n"
                                 << all;
  // The loop above would pass over tags that come before the first wanted one, so the first tag is
  // checked by itself.
  EXPECT_EQ(trace.tags.front(), "KSalive");
}

// With neither "/O" nor "/N" a start opens a record by default, even a quiet one on a new file;
// "/N" suppresses it.
TEST(StartupNewFile, NoSwitchOpensARecordAndNKeepsItClosed) {
  for (bool noOpen : {false, true}) {
    StartWorld w;
    std::vector<std::string> args = {w.Path("work"), "/X"};
    if (noOpen) args.push_back("/N");
    EXPECT_EQ(w.Run(args), 0);
    int open = 0;
    for (const std::string& s : Slots(kstest::FileBytes(w.Path("work.dat"))))
      if (DateOf(s) == kToday && StopOf(s) == 0) ++open;
    EXPECT_EQ(open, noOpen ? 0 : 1) << noOpen;
  }
}

TEST(StartupNewFile, ExistingScriptIsKeptAndTheSecondRunWritesNoFiles) {
  StartWorld w;
  { std::ofstream(w.Path("ks")) << "my own script\n"; }
  EXPECT_EQ(w.Run({w.Path("work"), "/X", "/N"}), 0);
  EXPECT_EQ(kstest::FileBytes(w.Path("ks")), "my own script\n");
  // With this file removed, its absence after the second run shows that the data file's being
  // there, not a missing kestrune.doc, decides whether the first-run files are written.
  std::filesystem::remove(w.Path("kestrune.doc"));
  w.NewRun();
  EXPECT_EQ(w.Run({w.Path("work"), "/X", "/N"}), 0);
  EXPECT_FALSE(Exists(w.Path("kestrune.doc")));  // not a new file any more
}

// The name's extension is replaced, not extended: "work.abc" becomes "work.dat". A name on the
// command line also keeps the default kestrune.dat from being made.
TEST(StartupBaseName, WordBeforeTheSwitchesNamesTheDataFile) {
  StartWorld w;
  EXPECT_EQ(w.Run({w.Path("work.abc"), "/X", "/O"}), 0);
  EXPECT_TRUE(Exists(w.Path("work.dat")));
  EXPECT_FALSE(Exists(w.Path("work.abc.dat")));
  EXPECT_FALSE(Exists(w.Path("kestrune.dat")));
}

TEST(StartupBaseName, RelativeNameIsInTheCurrentDirectory) {
  StartWorld w;
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(w.dir);
  int status = w.Run({"rel.x", "/X"});
  // The current directory belongs to the whole process, so it is put back before the checks, and
  // later tests do not run inside a directory that is not theirs.
  std::filesystem::current_path(old);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Exists(w.Path("rel.dat")));
}

TEST(StartupBaseName, EnvironmentNameComesBeforeTheDefault) {
  StartWorld w;
  w.env["KESTRUNE"] = w.Path("fromenv.txt");
  EXPECT_EQ(w.Run({"/X"}), 0);
  EXPECT_TRUE(Exists(w.Path("fromenv.dat")));
  EXPECT_FALSE(Exists(w.Path("kestrune.dat")));
}

TEST(StartupBaseName, UnwritableProgramDirectoryMovesTheDefaultToTheUserDataDir) {
  StartWorld w;
  // A directory that does not exist refuses files to every user, even to root, whom permission
  // bits would not stop.
  w.st.progDir = w.Path("missing") + "/";
  w.env["XDG_DATA_HOME"] = w.Path("xdg");
  EXPECT_EQ(w.Run({"/X", "/N"}), 0);
  EXPECT_TRUE(Exists(w.Path("xdg/kestrune/kestrune.dat")));
  struct stat sb {};
  ASSERT_EQ(stat(w.Path("xdg/kestrune").c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0700u);
}

// Here the program's directory can be written, so the move to the user's data directory does not
// come from a failed write as in the test before. Nothing may be left beside the program, which
// the empty directory shows.
TEST(StartupBaseName, InstalledProgramKeepsItsDataPerUserAndItsDirectoryClean) {
  StartWorld w;
  std::filesystem::create_directory(w.Path("bin"));
  w.st.progDir = w.Path("bin") + "/";  // writable, as for root or a private prefix
  w.env["XDG_DATA_HOME"] = w.Path("xdg");
  EXPECT_EQ(w.Run({"/X", "/N"}), 0);
  EXPECT_TRUE(Exists(w.Path("xdg/kestrune/kestrune.dat")));
  EXPECT_TRUE(std::filesystem::is_empty(w.Path("bin"))) << "no data, lock, ks or kestrune.doc beside it";
}

TEST(StartupBaseName, HomeIsUsedWithoutXdgDataHome) {
  StartWorld w;
  w.st.progDir = w.Path("missing") + "/";
  w.env["HOME"] = w.Path("home");
  // Just the home directory is made here; the run has to create .local/share/kestrune below it,
  // the usual place when XDG_DATA_HOME is unset.
  std::filesystem::create_directory(w.Path("home"));
  EXPECT_EQ(w.Run({"/X", "/N"}), 0);
  EXPECT_TRUE(Exists(w.Path("home/.local/share/kestrune/kestrune.dat")));
}

TEST(StartupFatal, LongBaseNameEndsWithStatusOneAndNoFile) {
  StartWorld w;
  std::string name = w.Path(std::string(PATH_MAX, 'a'));
  EXPECT_EQ(w.Run({name}), 1);
  std::error_code ec;
  // The form with an error code is needed: the system refuses so long a name with an error, and
  // the other form would throw.
  EXPECT_FALSE(std::filesystem::exists(name + ".dat", ec));
  std::string rows;
  for (int r = 1; r <= 25; ++r) rows += w.Row(r) + "\n";
  EXPECT_NE(rows.find("longer than can be handled"), std::string::npos) << rows;
}

TEST(StartupFatal, MissingOrDamagedHelpStoreEndsCleanly) {
  for (bool present : {false, true}) {
    StartWorld w;
    // The help texts are read from the file exePath names, so pointing it at a path in the test
    // directory makes the store missing, or damaged once the 40 records of x are written there.
    w.st.exePath = w.Path("kestrune");
    if (present) {
      std::ofstream out(w.st.exePath, std::ios::binary);
      for (int i = 0; i < 40; ++i) out << std::string(80, 'x');
    }
    EXPECT_EQ(w.Run({w.Path("work"), "/X", "/O"}), 1) << present;
    EXPECT_FALSE(Exists(w.Path("work.dat"))) << present;
    // The open-failure text on row 19, the error and line numbers on row 20.
    if (!present) {
      EXPECT_NE(w.Row(19).find("cannot open"), std::string::npos) << w.Row(19);
      EXPECT_EQ(w.Row(20).find(" 53 "), w.Row(20).find_first_not_of(' ') - 1) << w.Row(20);
    }
  }
}

TEST(StartupFatal, DataFileThatCannotBeOpenedOrReadEndsWithItsReasonAndIsNotStored) {
  {
    // A missing directory is told as such, not as a lock that failed.
    StartWorld w;
    EXPECT_EQ(w.Run({w.Path("nodir/work"), "/X"}), 1);
    EXPECT_EQ(w.Row(1), "Could not open file: <<" + w.Path("nodir/work.dat") + ">> reason #76");
    EXPECT_FALSE(Exists(w.Path("nodir")));
  }
  StartWorld w;
  ASSERT_EQ(w.Run({w.Path("work"), "/X", "/O"}), 0);
  const std::string before = kstest::FileBytes(w.Path("work.dat"));
  int inUse = 0;
  for (const std::string& slot : Slots(before)) inUse += slot != std::string(80, '\0');
  ASSERT_GT(inUse, 10) << "the samples and the open record";
  // A read that fails in the headers (the first read) or in the slots (the
  // eighth) ends the run; the records are not written over with empty ones.
  for (int skip : {0, 3, 7}) {
    w.NewRun();
    w.pf.files.injectErrno = EIO;
    // Just reads on the data file's number fail, and injectSkip says how many go through first, so
    // reads of other files, such as the help texts, still work.
    w.pf.files.injectOn = ks::FileFault::Read;
    w.pf.files.injectNo = ks::kDataFileNo;
    w.pf.files.injectSkip = skip;
    EXPECT_EQ(w.Run({w.Path("work"), "/X", "/O"}), 1) << skip;
    EXPECT_EQ(w.Row(1), "Could not open file: <<" + w.Path("work.dat") + ">> reason #57") << skip;
    // Since "/O" asks for a new record, a run that went on would change the file; equal bytes show
    // that nothing was stored.
    EXPECT_EQ(kstest::FileBytes(w.Path("work.dat")), before) << skip;
    EXPECT_FALSE(w.st.dataLock.Held());
  }
}

TEST(StartupFatal, SecondRunByANameThatDiffersInBlanksIsRefused) {
  StartWorld first;
  auto cwd = std::filesystem::current_path();
  // Both worlds use relative names, so with one current directory "work" and "  work" lead to the
  // same work.dat, though each world has a directory of its own.
  std::filesystem::current_path(first.dir);
  first.st.baseName = "work";
  ks::TakeDataLock(first.st, first.pf);
  ASSERT_TRUE(first.st.dataLock.Held());
  // The data file's name loses its outer blanks before it is opened.
  StartWorld second;
  second.st.baseName = "  work";
  bool ended = false;
  try {
    ks::TakeDataLock(second.st, second.pf);
  } catch (const kstest::ProgramEnded& e) {
    ended = true;
    EXPECT_EQ(e.status, 1);
  }
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(ended) << "the second run went on";
  EXPECT_FALSE(second.st.dataLock.Held());
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(first.dir)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"work.dat"}) << "nothing made beside the data file";
}

TEST(StartupSwitches, UsageShowsTheTextAndEndsWithoutLoading) {
  StartWorld w;
  EXPECT_EQ(w.Run({w.Path("work"), "/?"}), 0);
  EXPECT_EQ(w.Row(1), ks::UsageText()[0]);
  EXPECT_FALSE(Exists(w.Path("work.dat")));
}

// Records left in the file from earlier days, checked at the next start.
TEST(StartupRecordCheck, YesterdaysOpenRecordsAreCappedOrKeptAndOldOnesExpire) {
  StartWorld w;
  ASSERT_EQ(w.Run({w.Path("work"), "/X", "/N"}), 0);
  const std::string file = w.Path("work.dat");
  const int y = kToday;  // the next run is one day later
  apptest::WriteRecord(file, 9, MakeRecord("Slot1", "", "", y + 1 - 400, 100, 200));
  // At 8:00 on the 21st Late has run nine hours and stays open. Early has run 25 and is closed one
  // tick before its start time, at 6:59:40, which is 23:59:40 after it began; TwoDays, begun a day
  // earlier still, is cut the same way at 22:59:40.
  apptest::WriteRecord(file, 40, MakeRecord("Late", "", "", y, 23 * 180, 0));
  apptest::WriteRecord(file, 41, MakeRecord("Early", "", "", y, 7 * 180, 0));
  apptest::WriteRecord(file, 42, MakeRecord("TwoDays", "", "", y - 1, 23 * 180, 0));
  // The age limit lies between these two: counted from the day of the second run, a difference of
  // 385 expires and one of 384 is kept.
  apptest::WriteRecord(file, 43, MakeRecord("Expired", "", "", y + 1 - 385, 100, 200));
  apptest::WriteRecord(file, 44, MakeRecord("YearAgo", "", "", y + 1 - 384, 100, 200));
  w.NewRun();
  w.clock.Set(2026, 12, 21, 8, 0, 0);
  ASSERT_EQ(w.Run({w.Path("work"), "/X", "/N"}), 0);
  std::string bytes = kstest::FileBytes(file);
  ASSERT_EQ(WithKey(bytes, "Late").size(), 1u);
  EXPECT_EQ(StopOf(WithKey(bytes, "Late")[0]), 0);
  ASSERT_EQ(WithKey(bytes, "Early").size(), 1u);
  EXPECT_EQ(StopOf(WithKey(bytes, "Early")[0]), ks::TicksOf(6, 59, 40));
  ASSERT_EQ(WithKey(bytes, "TwoDays").size(), 1u);
  EXPECT_EQ(StopOf(WithKey(bytes, "TwoDays")[0]), ks::TicksOf(22, 59, 40));
  EXPECT_TRUE(WithKey(bytes, "Expired").empty());
  EXPECT_EQ(WithKey(bytes, "YearAgo").size(), 1u);
  EXPECT_EQ(WithKey(bytes, "Slot1").size(), 1u);  // slot 1 is never cleared
}

// The check takes today and yesterday as two numbers, because on the first of a month yesterday is
// not today's number less one. Late has run nine hours and stays open, while Early, begun 25 hours
// ago, is capped.
TEST(StartupRecordCheck, RecordFromTheLastDayOfTheMonthIsYesterdayOnTheFirst) {
  kstest::World w;
  w.Defaults();
  w.clock.Set(2026, 12, 1, 8, 0, 0);
  w.st.slot[50] = MakeRecord("Late", "", "", ks::DayNumber(2026, 11, 30), 23 * 180, 0);
  w.st.slot[49] = MakeRecord("Early", "", "", ks::DayNumber(2026, 11, 30), 7 * 180, 0);
  std::string raw[4];
  ks::StartOfRunCheck(w.st, ks::TodayNumber(w.pf), ks::YesterdayNumber(w.pf),
                      ks::NowTicks(w.pf), false, raw);
  EXPECT_EQ(StopOf(w.st.slot[50]), 0);
  EXPECT_EQ(StopOf(w.st.slot[49]), ks::TicksOf(6, 59, 40));
}

// Two stops that would leave a record without a usable stop time.
TEST(StartupRecordCheck, StopsNeverLeaveARecordOpenOrTurnItIntoANarrativeLine) {
  kstest::World w;
  w.Defaults();
  w.clock.Set(2026, 12, 20, 10, 0, 0);
  const int now = ks::NowTicks(w.pf);
  // Left open two days ago, started at 00:00:20: capped at midnight.
  w.st.slot[49] = MakeRecord("Midnight", "", "", kToday - 2, 1, 0);
  // Started in this very tick and stopped by "/S".
  w.st.slot[50] = MakeRecord("Acme", "", "", kToday, now, 0);
  w.env["KSK1"] = "Acme";
  std::string raw[4];
  // This comes first because it fills envKey with the keys laid out as records hold them, and the
  // check with its stop switch on needs them in that form.
  ks::FormatEnvironmentKeys(w.st, w.pf, raw);
  ks::StartOfRunCheck(w.st, kToday, kToday - 1, now, true, raw);
  // One tick before the start at tick 1 would be 0, the mark of an open record, so the cap becomes
  // 24 * 180 = 4320, the end of the day.
  EXPECT_EQ(StopOf(w.st.slot[49]), 4320);
  // Start and stop at the same tick make a narrative line, which takes no time, so the stop is
  // moved on: 10:00 is tick 1800 and the stop 1801.
  EXPECT_EQ(StopOf(w.st.slot[50]), now + 1);
}

// A right-aligned tertiary key: separator column one right of the field.
void RightAlignKey3(kstest::World& w) {
  ks::SetByte(w.st.sb, ks::pos::kKey3SepCol, 25);
  // The field table is worked out from the header bytes, so it has to be built again after the
  // change or it would keep the old alignment.
  ks::BuildFieldTable(w.st);
}

TEST(StartupRecordCheck, StopSwitchMatchesNonEmptyKeysAfterFormatting) {
  kstest::World w;
  w.Defaults();
  RightAlignKey3(w);
  // Against the keys Acme, empty and 7, the first two records match. The next two differ in one
  // key each, the tertiary and the primary, and the last matches but is closed already.
  w.st.slot[50] = MakeRecord("Acme", "Design", "    7", kToday, 8 * 180, 0);
  w.st.slot[49] = MakeRecord("Acme", "Phone", "    7", kToday, 7 * 180, 0);
  w.st.slot[48] = MakeRecord("Acme", "Design", "    8", kToday, 6 * 180, 0);
  w.st.slot[47] = MakeRecord("Harbor", "Design", "    7", kToday, 5 * 180, 0);
  w.st.slot[46] = MakeRecord("Acme", "Design", "    7", kToday, 4 * 180, 4 * 180 + 9);
  w.env["KSK1"] = "Acme";
  w.env["KSK3"] = "7";
  std::string raw[4];
  ks::FormatEnvironmentKeys(w.st, w.pf, raw);
  EXPECT_EQ(w.st.envKey[3], "    7");
  const int now = ks::NowTicks(w.pf);
  ks::StartOfRunCheck(w.st, kToday, kToday - 1, now, true, raw);
  EXPECT_EQ(StopOf(w.st.slot[50]), now);
  EXPECT_EQ(StopOf(w.st.slot[49]), now);  // empty KSK2 matches every task
  EXPECT_EQ(StopOf(w.st.slot[48]), 0);
  EXPECT_EQ(StopOf(w.st.slot[47]), 0);
  EXPECT_EQ(StopOf(w.st.slot[46]), 4 * 180 + 9);  // closed records keep their stop
}

// A data file with only its headers, with the tertiary key right-aligned.
void WriteRightAlignedFile(StartWorld& w, const std::string& base) {
  // The headers come from a separate world's defaults, so w's own state is untouched and the run
  // under test has to learn the alignment from the file.
  kstest::World scratch;
  scratch.Defaults();
  RightAlignKey3(scratch);
  std::ofstream out(base + ".dat", std::ios::binary);
  for (int k = 1; k <= 8; ++k) {
    std::string h = scratch.st.sb.h[k];
    h.resize(80, ' ');
    out << h;
  }
  (void)w;
}

// "/K" opens a record without "/O" and takes its keys from KSK1 to KSK3. The 7 must arrive at the
// right end of its field, as the file's headers ask, though the environment gives it without
// blanks.
TEST(StartupSwitches, KeysSwitchOpensARecordWithFormattedEnvironmentKeys) {
  StartWorld w;
  WriteRightAlignedFile(w, w.Path("work"));
  w.env["KSK1"] = "Acme";
  w.env["KSK2"] = "Design";
  w.env["KSK3"] = "7";
  ASSERT_EQ(w.Run({w.Path("work"), "/X", "/K"}), 0);
  std::vector<std::string> acme = WithKey(kstest::FileBytes(w.Path("work.dat")), "Acme");
  ASSERT_EQ(acme.size(), 1u);
  EXPECT_EQ(acme[0].substr(0, 24), "Acme      Design       7");
  EXPECT_EQ(StopOf(acme[0]), 0);
  EXPECT_EQ(DateOf(acme[0]), kToday);
}

TEST(StartupSwitches, KeysSwitchKeysTheNewRecordWhenALaterOneExists) {
  // A record of today that starts later than now sorts after the new one;
  // the environment keys must still go to the new record.
  StartWorld w;
  w.clock.Set(2026, 12, 20, 17, 0, 0);
  w.env["KSK1"] = "Later";
  ASSERT_EQ(w.Run({w.Path("work"), "/X", "/K"}), 0);
  w.NewRun();
  w.clock.Set(2026, 12, 20, 10, 0, 0);
  w.env["KSK1"] = "Zeta";
  ASSERT_EQ(w.Run({w.Path("work"), "/X", "/K"}), 0);
  std::string bytes = kstest::FileBytes(w.Path("work.dat"));
  std::vector<std::string> later = WithKey(bytes, "Later"), zeta = WithKey(bytes, "Zeta");
  // If the keys went to the record with the latest start, the 17:00 one would lose the name Later;
  // finding both names once, with their own start times, shows that it did not.
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(StartOf(later[0]), 17 * 180);
  ASSERT_EQ(zeta.size(), 1u);
  EXPECT_EQ(StartOf(zeta[0]), 10 * 180);
}

// A record opened at 9:00 by "/O", then a second run at 10:00 with "/C":
// the 9:00 record is closed at 10:00, and only the second run's "/O" leaves
// a record open (started at 10:00).
TEST(StartupSwitches, CloseSwitchStopsTheCurrentRecord) {
  struct Case {
    const char* what;
    const char* open;  // the second run's other switch
    int stillOpen;
  } cases[] = {
      {"/N /C stops the current record", "/N", 0},
      {"/O /C closes the previous record and opens one", "/O", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartWorld w;
    ASSERT_EQ(w.Run({w.Path("work"), "/X", "/O"}), 0);
    w.NewRun();
    w.clock.Set(2026, 12, 20, 10, 0, 0);
    ASSERT_EQ(w.Run({w.Path("work"), "/X", c.open, "/C"}), 0);
    int open = 0, stopped = 0, closedAtTen = 0;
    for (const std::string& s : Slots(kstest::FileBytes(w.Path("work.dat")))) {
      if (DateOf(s) != kToday) continue;
      if (StopOf(s) == 0) {
        ++open;
        EXPECT_EQ(StartOf(s), 10 * 180);
      }
      // stopped counts whatever ended at 10:00 and closedAtTen asks for the 9:00 start as well, so
      // one in both means that "/C" closed the old record and no other.
      if (StopOf(s) == 10 * 180) ++stopped;
      if (StartOf(s) == 9 * 180 && StopOf(s) == 10 * 180) ++closedAtTen;
    }
    EXPECT_EQ(open, c.stillOpen);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(closedAtTen, 1);
  }
}

// Each case sets the clock's year, the newest record's date and the release text, and expects one
// message number. A newest record of today changes nothing, one dated tomorrow does; with the same
// release, the year alone can change the answer.
TEST(StartupHelp, FirstHelpMessageFollowsTheDateChecks) {
  struct Case {
    int year;
    int newestDate;   // slot N's date, 0 for none
    const char* release;
    int want;
  } cases[] = {
      {2026, 0, "92a", 13},
      {2026, kToday, "92a", 13},
      {2026, kToday + 1, "92a", 10},
      {1990, 0, "92a", 58},
      {1996, 0, "92a", 59},
      {1995, 0, "92a", 59},
      {1994, 0, "92a", 13},
      {2026, 0, "23a", 59},
  };
  for (const Case& c : cases) {
    kstest::World w;
    w.Defaults();
    w.clock.Set(c.year, 12, 20, 9, 0, 0);
    ks::SetBytes(w.st.sb, ks::pos::kRelease, c.release);
    if (c.newestDate) w.st.slot[w.st.slotCount] = MakeRecord("x", "", "", c.newestDate, 100, 0);
    EXPECT_EQ(ks::FirstHelpMessage(w.st, w.pf), c.want) << c.year << " " << c.newestDate;
  }
}

}  // namespace
