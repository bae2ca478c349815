// The long options for scripts on the real binary: --report against F9's
// report file, --export against F2's file, JSON read back with --import, a
// Timewarrior export, the archive of records that left the ring, the
// options beside a resident copy, and the status line.
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "store/store.h"
#include "support/fixture.h"
#include "support/program_dir.h"
#include "support/pty_screen.h"
#include "support/ring_json.h"

namespace {

using kstest::PtyOptions;
using kstest::PtyScreen;
namespace xkey = kstest::xkey;

// Starts the real binary in a test directory, either through Run, without a terminal and with its
// output kept in files, or on a pseudo-terminal where keys are typed, and compares the files and
// exports that result. The data files in the directory are the state that passes from one run to
// the next, so the order of runs within a test matters. Most tests first create a file with /X or
// --import, take one step, then export again or compare bytes. This frozen time makes 2026-12-19
// "yesterday" and decides which records are old enough to expire.
constexpr const char* kNow = "2026-12-20 09:00:45";

struct Ran {
  int status = -1;
  std::string out, err;
};

class CommandToolsE2E : public kstest::ProgramDirTest {
 protected:
  // Runs the program without a terminal at a frozen time (kNow unless
  // given), standard output and error kept.
  Ran Run(const std::vector<std::string>& args, std::map<std::string, std::string> env = {},
          const std::string& when = kNow) {
    env.emplace("TZ", "UTC0");
    env["HOME"] = dir.string();
    env["XDG_RUNTIME_DIR"] = Path("run");
    env["KESTRUNE_NOW"] = when;
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(120);
      int in = open("/dev/null", O_RDONLY);
      int out = open(Path("run.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open(Path("run.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(binary.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Ran r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = kstest::FileBytes(Path("run.out"));
    r.err = kstest::FileBytes(Path("run.err"));
    return r;
  }

  // The temporary stream is closed at the end of the statement, so a run started next finds the
  // whole text on disk.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << text;
  }

  void Start(PtyScreen& t) { StartDataScreen(t, {"work"}, true); }
};

TEST_F(CommandToolsE2E, ReportIsTheF9ReportFileAndCsvExportIsTheF2File) {
  // Letters above 127 in the individual name and in a remark: both files
  // carry them in UTF-8, and so must the options that write the same bytes.
  ASSERT_EQ(FirstRunInTerminal({"work"}), 0);
  std::string dat = kstest::FileBytes(Path("work.dat"));
  const std::string name = "Jos\x82 M\x81ller";  // as the data file holds them
  dat.replace(5 * 80, name.size(), name);
  const size_t remark = dat.find("Floor plan");
  ASSERT_NE(remark, std::string::npos);
  dat[remark + 2] = '\x82';
  Write("work.dat", dat);
  PtyScreen t;
  Start(t);
  Key(t, xkey::F(9));
  ASSERT_TRUE(t.WaitForRow(1, "Print")) << t.Text();
  Key(t, xkey::Up);    // "Printer"
  Key(t, xkey::Left);  // Screen
  Key(t, xkey::Left);  // the report file
  ASSERT_TRUE(t.WaitForRow(20, "work.Rpt")) << t.Text();
  Key(t, xkey::F(9));
  ASSERT_TRUE(t.WaitForRow(1, "Print")) << t.Text();
  Key(t, xkey::Esc);
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  Key(t, xkey::F(2));
  ASSERT_TRUE(t.WaitForRow(8, "Comma delimited")) << t.Text();
  Key(t, xkey::F(2));
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();

  const std::string f9 = kstest::FileBytes(Path("work.Rpt"));
  ASSERT_NE(f9.find("Total for Report:"), std::string::npos);
  EXPECT_NE(f9.find("Jos\xC3\xA9 M\xC3\xBCller"), std::string::npos) << f9;
  Ran r = Run({"work", "--report"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, f9);
  EXPECT_EQ(r.err, "");
  r = Run({"--report=copy.txt", "work"});  // the name wherever it stands
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(kstest::FileBytes(Path("copy.txt")), f9);

  const std::string f2 = kstest::FileBytes(Path("work.exp"));
  ASSERT_NE(f2.find("\"work\",\"Acme\""), std::string::npos) << f2;
  EXPECT_NE(f2.find("Fl\xC3\xA9or plan"), std::string::npos) << f2;
  r = Run({"work", "--export=comma"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, f2);
  EXPECT_EQ(Run({"work", "--export"}).out, f2);  // the stored layout is comma
}

TEST_F(CommandToolsE2E, JsonExportReadBackIntoAnEmptyFileGivesTheSameRecords) {
  ASSERT_EQ(FirstRunInTerminal({"work"}), 0);  // a new file with its sample records
  Ran json = Run({"work", "--export=json"});
  ASSERT_EQ(json.status, 0) << json.err;
  ASSERT_NE(json.out.find("\"key1\": \"Acme\""), std::string::npos) << json.out;
  Write("all.json", json.out);
  Ran imp = Run({"fresh", "--import=all.json"});
  ASSERT_EQ(imp.status, 0) << imp.err;
  EXPECT_NE(imp.err.find("17 records imported"), std::string::npos) << imp.err;
  EXPECT_EQ(Run({"fresh", "--export=json"}).out, json.out);
  // A second import finds every record present and changes nothing.
  const std::string stored = kstest::FileBytes(Path("fresh.dat"));
  imp = Run({"fresh", "--import=all.json"});
  ASSERT_EQ(imp.status, 0) << imp.err;
  EXPECT_NE(imp.err.find("0 records imported, 17 already present"), std::string::npos) << imp.err;
  EXPECT_EQ(kstest::FileBytes(Path("fresh.dat")), stored);
  // An expense is written as the single it is, and read back as that.
  Write("pay.json", "[{\"key1\": \"Pay\", \"expense\": 2.35, \"start\": \"2026-12-18T10:00:00\", "
                    "\"end\": \"2026-12-18T10:05:00\"}]");
  ASSERT_EQ(Run({"fresh", "--import=pay.json"}).status, 0);
  EXPECT_NE(Run({"fresh", "--export=json"}).out.find("\"key1\": \"Pay\", \"key2\": \"\", \"key3\": \"\", "
                                                     "\"remarks\": \"\", \"expense\": 2.35, "
                                                     "\"start\": \"2026-12-18T10:00:00\", "
                                                     "\"end\": \"2026-12-18T10:05:00\", \"minutes\": 5}"),
            std::string::npos);
}

TEST_F(CommandToolsE2E, TimewarriorExportImportsWithLocalTimesKeysAndRemarks) {
  Write("tw.json",
        "[\n"
        "{\"id\":3,\"start\":\"20261219T073000Z\",\"end\":\"20261219T090000Z\","
        "\"tags\":[\"Acme\",\"Design work\",\"Blueprint\",\"extra\"],\"annotation\":\"Caf\\u00e9 \\u2603\"},\n"
        "{\"id\":2,\"start\":\"20261219T100000Z\",\"end\":\"20261219T101500Z\",\"tags\":[\"Solo\"]},\n"
        "{\"id\":1,\"start\":\"20261220T080000Z\",\"tags\":[\"Running\"]}\n"
        "]\n");
  Ran imp = Run({"tw", "--import=tw.json"}, {{"TZ", "CET-1"}});
  ASSERT_EQ(imp.status, 0) << imp.err;
  EXPECT_NE(imp.err.find("1 open interval skipped"), std::string::npos) << imp.err;
  // The snowman is counted; "Design work" and "Blueprint" are cut to their keys.
  EXPECT_NE(imp.err.find("1 character the data file cannot hold"), std::string::npos) << imp.err;
  EXPECT_NE(imp.err.find("2 values cut"), std::string::npos) << imp.err;
  Ran out = Run({"tw", "--export=json"}, {{"TZ", "CET-1"}});
  EXPECT_EQ(out.out,
            "[\n"
            "  {\"key1\": \"Acme\", \"key2\": \"Design wo\", \"key3\": \"Bluep\", \"remarks\": \"Caf\xc3\xa9 ? extra\", "
            "\"expense\": 0, \"start\": \"2026-12-19T08:30:00\", \"end\": \"2026-12-19T10:00:00\", \"minutes\": 90},\n"
            "  {\"key1\": \"Solo\", \"key2\": \"\", \"key3\": \"\", \"remarks\": \"\", \"expense\": 0, "
            "\"start\": \"2026-12-19T11:00:00\", \"end\": \"2026-12-19T11:15:00\", \"minutes\": 15}\n"
            "]\n");
}

TEST_F(CommandToolsE2E, ImportThatCannotBeReadOrDoesNotFitImportsNothing) {
  ASSERT_EQ(FirstRunInTerminal({"work"}), 0);
  const std::string before = kstest::FileBytes(Path("work.dat"));
  Write("bad.json", "[{\"key1\":\"A\",\"start\":\"2026-12-19T08:00:00\",\"end\":null},\n"
                    " {\"key1\":\"B\",\"start\":\"yesterday\"}]");
  Ran r = Run({"work", "--import=bad.json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("object 2 cannot be read"), std::string::npos) << r.err;
  std::string many = "[";
  for (int i = 0; i < 40; ++i)
    many += std::string(i ? "," : "") + "{\"key1\":\"K" + std::to_string(i) +
            "\",\"start\":\"2026-12-18T0" + std::to_string(i / 10) + ":" + std::to_string(10 + i) +
            ":00\",\"end\":\"2026-12-18T09:59:00\"}";
  Write("many.json", many + "]");
  r = Run({"work", "--import=many.json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("needs 40 free slots, 33 are free"), std::string::npos) << r.err;
  Write("bad.csv", "\"w\",\"A\",\"b\",\"c\",\"r\",0.00,19/12/26,\" 8:00\",\" 9:00\",\" 1:00\"\r\nnot a line\r\n");
  r = Run({"work", "--import=bad.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("line 2 cannot be read"), std::string::npos) << r.err;
  EXPECT_EQ(kstest::FileBytes(Path("work.dat")), before);
}

// 50 records fill the ring (see FullRingJson).
std::string FullRing() { return kstest::FullRingJson("Deleted"); }

TEST_F(CommandToolsE2E, RecordsThatLeaveTheRingReachTheArchiveAndAnF7DeletionDoesNot) {
  Write("ring.json", FullRing());
  ASSERT_EQ(Run({"work", "--import=ring.json"}).status, 0);
  PtyScreen t;
  Start(t);  // Old2 expires; the record opened at start takes Old1's slot
  Key(t, xkey::Up);  // "Deleted", the record before the new one
  Key(t, xkey::F(7));
  Key(t, xkey::F(7));
  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();

  struct stat sb;
  ASSERT_EQ(stat(Path("work.arc").c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 07777, 0600u);
  EXPECT_EQ(sb.st_size, 160);
  Ran ring = Run({"work", "--export=comma"});
  Ran all = Run({"work", "--export=comma", "--archive"});
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(ring.out.find("Old"), std::string::npos);
  EXPECT_EQ(all.out.find("Deleted"), std::string::npos);
  // In the export's order: the archived records are the oldest.
  EXPECT_EQ(all.out.find("\"work\",\"Old1\""), 0u) << all.out;
  EXPECT_NE(all.out.find("\"work\",\"Old2\""), std::string::npos) << all.out;
  EXPECT_EQ(all.out.size(), ring.out.size() + all.out.find("\"work\",\"Keep\""));
  // The dates on the command line filter the archived records too.
  Ran june = Run({"work", "--export=comma", "--archive", "--from=2025-06-02", "--to=2025-06-30"});
  EXPECT_EQ(june.out.find("Old1"), std::string::npos);
  EXPECT_EQ(june.out.find("\"work\",\"Old2\""), 0u) << june.out;
}

// An archive larger than any ring is read, selected and sorted whole.
TEST_F(CommandToolsE2E, ArchiveLargerThanTheRingIsExportedWhole) {
  ASSERT_EQ(FirstRunInTerminal({"work"}), 0);  // 16 samples and a record opened
  std::string arc;
  for (int i = 0; i < 1300; ++i) {
    std::string r = kstest::PackedRecord({.key1 = "A" + std::to_string(1299 - i),
                                          .date = ks::DayNumber(2025, 1 + i / 200, 1 + i % 28),
                                          .start = 180 + i % 200, .stop = 200 + i % 200});
    r.resize(80, '\0');
    arc += r;
  }
  Write("work.arc", arc);
  Ran r = Run({"work", "--export=comma", "--archive"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1300 + 17);
  EXPECT_EQ(r.out.find("\"work\",\"A1299\""), 0u) << r.out.substr(0, 200);
}

// The records the archive cannot take stay in the ring: the one to expire
// and the oldest, which the record asked for would have taken (it is not
// opened). The header records are stored as every run stores them.
TEST_F(CommandToolsE2E, AStoreThatCannotWriteTheArchiveKeepsEveryRecord) {
  Write("ring.json", FullRing());
  ASSERT_EQ(Run({"work", "--import=ring.json"}).status, 0);
  const std::string before = kstest::FileBytes(Path("work.dat"));
  ASSERT_EQ(mkdir(Path("work.arc").c_str(), 0700), 0);
  Ran r = Run({"work", "/X/O"});
  EXPECT_EQ(r.status, 1);
  // One line that names the archive.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("work.arc"), std::string::npos) << r.err;
  const std::string after = kstest::FileBytes(Path("work.dat"));
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(after.substr(8 * 80) == before.substr(8 * 80));
}

TEST_F(CommandToolsE2E, PurgeEmptiesOnlyTheSlotsWrittenOut) {
  Write("ring.json", FullRing());
  ASSERT_EQ(Run({"work", "--import=ring.json"}).status, 0);
  Ran r = Run({"work", "--export=tsv", "--purge", "--from=2025-01-01", "--to=2025-12-31"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 10), "work\tOld1\t");
  EXPECT_NE(r.out.find("work\tOld2\t"), std::string::npos);
  EXPECT_EQ(r.out.find("Keep"), std::string::npos);
  Ran left = Run({"work", "--export=comma"});
  EXPECT_EQ(left.out.find("Old"), std::string::npos);
  EXPECT_NE(left.out.find("Deleted"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Path("work.arc")));  // a purge is no archive
}

TEST_F(CommandToolsE2E, InsideTheResidentShellExportAndImportWork) {
  std::filesystem::create_directories(dir / "run");
  chmod((dir / "run").c_str(), 0700);
  PtyOptions o;
  o.args = {"work"};
  o.cwd = dir.string();
  o.env["HOME"] = dir.string();
  o.env["XDG_RUNTIME_DIR"] = Path("run");
  o.env["SHELL"] = "/bin/sh";
  o.env["PS1"] = "$ ";
  o.env["ENV"] = "";
  PtyScreen t;
  ASSERT_TRUE(t.Start(binary, o));
  ASSERT_TRUE(t.WaitForText("Welcome to Kestrune!")) << t.Text();
  t.Send("n");
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  t.Send(xkey::F(4));
  ASSERT_TRUE(t.WaitUntil([&] { return t.Row(1).rfind("$", 0) == 0 && !t.AltScreen(); })) << t.Text();
  t.Send(binary + " work --export=comma >out.csv 2>err.txt; echo export-$?\r");
  ASSERT_TRUE(t.WaitForText("export-0")) << t.Text();
  EXPECT_NE(kstest::FileBytes(Path("out.csv")).find("\"work\",\"Acme\""), std::string::npos);
  // Popped down, the program has stored everything: nothing to warn of.
  EXPECT_EQ(kstest::FileBytes(Path("err.txt")), "");
  t.Send(binary + " work --import=out.csv 2>err2.txt; echo import-$?\r");
  ASSERT_TRUE(t.WaitForText("import-0")) << t.Text() << kstest::FileBytes(Path("err2.txt"));
  EXPECT_NE(kstest::FileBytes(Path("err2.txt")).find(" already present"), std::string::npos)
      << kstest::FileBytes(Path("err2.txt"));
}

TEST_F(CommandToolsE2E, OptionsThatMakeNoSenseEndWithOneLineAndStatusOne) {
  // Each case fails for its own reason: an unknown format, two actions at once, --purge or
  // --archive without an export, a day that does not exist, a missing or empty file name, or a
  // range that ends before it starts.
  const std::vector<std::vector<std::string>> cases = {
      {"--export=xml"}, {"--export", "--import=x.json"}, {"--purge"}, {"--report", "--from=2026-02-30"},
      {"--import"},     {"--report="},                   {"--export", "--from=2026-12-20", "--to=2026-12-01"},
      {"--archive"},
  };
  for (const auto& args : cases) {
    Ran r = Run(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // These cases name no data file, so the default would be kestrune.dat; bad options must be
  // refused before it is created.
  EXPECT_FALSE(std::filesystem::exists(Path("kestrune.dat")));
  Ran missing = Run({"nothing", "--export"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
  EXPECT_FALSE(std::filesystem::exists(Path("nothing.dat")));
  // Exporting a file that does not exist must not create it, and adding --purge, which writes to
  // the data file, must not change that.
  EXPECT_EQ(Run({"nothing", "--export", "--purge"}).status, 1);
  EXPECT_FALSE(std::filesystem::exists(Path("nothing.dat")));
}

TEST_F(CommandToolsE2E, StatusOfNoneOneTwoAndAnInterruptedRecord) {
  // No data file: status 2, one line on standard error, and nothing made
  // (not even the per-user directory of the default name).
  Ran r = Run({"work", "--status"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(Run({"--status"}, {{"KESTRUNE", ""}}).status, 2);
  EXPECT_FALSE(std::filesystem::exists(Path("work.dat")));
  EXPECT_FALSE(std::filesystem::exists(Path(".local")));
  EXPECT_EQ(Run({"work", "--status=%q"}).status, 2);
  EXPECT_EQ(Run({"work", "--status", "/X"}).status, 2);

  const std::string kFormat = "--status=%1|%2|%3|%e|%n|%t";
  ASSERT_EQ(Run({"work", "/X", "/N"}, {}, "2026-12-20 07:00:00").status, 0);
  struct Step {
    std::vector<std::string> run;  // a quiet run before the status, {} none
    std::string ksk1, ksk2, at;    // its keys and time
    std::string line, fields;      // the default line, and kFormat's, at 9:00
    int status;
  } steps[] = {
      {{}, "", "", "", "today 0:00", "||||0|0:00", 1},
      {{"work", "/X", "/K"}, "Acme", "Website", "2026-12-20 08:05:00", "Acme/Website 0:55 \xc2\xb7 today 0:55",
       "Acme|Website||0:55|1|0:55", 0},
      {{"work", "/X", "/K"}, "Beta", "", "2026-12-20 08:30:00", "Beta 0:30 \xc2\xb7 today 0:55", "Beta|||0:30|2|0:55", 0},
      // Beta stopped at 8:40: Acme runs on, less Beta's ten minutes.
      {{"work", "/X", "/S", "/N"}, "Beta", "", "2026-12-20 08:40:00", "Acme/Website 0:45 \xc2\xb7 today 0:55",
       "Acme|Website||0:45|1|0:55", 0},
      {{"work", "/X", "/S", "/N"}, "", "", "2026-12-20 09:00:00", "today 0:55", "||||0|0:55", 1},
  };
  for (const Step& s : steps) {
    if (!s.run.empty()) {
      Ran q = Run(s.run, {{"KSK1", s.ksk1}, {"KSK2", s.ksk2}}, s.at);
      ASSERT_EQ(q.status, 0) << q.err;
    }
    const std::string before = kstest::FileBytes(Path("work.dat"));
    struct stat was {};
    stat(Path("work.dat").c_str(), &was);
    Ran line = Run({"work", "--status"}, {}, "2026-12-20 09:00:00");
    EXPECT_EQ(line.status, s.status) << s.line << line.err;
    EXPECT_EQ(line.out, s.line + "\n");
    EXPECT_EQ(line.err, "");
    Ran fields = Run({kFormat, "work"}, {}, "2026-12-20 09:00:00");
    EXPECT_EQ(fields.out, s.fields + "\n");
    EXPECT_EQ(fields.status, s.status);
    struct stat is {};
    stat(Path("work.dat").c_str(), &is);
    EXPECT_EQ(kstest::FileBytes(Path("work.dat")), before);
    EXPECT_EQ(is.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
    EXPECT_EQ(is.st_ino, was.st_ino);
  }

  // Beside a copy that holds the data file: no lock is asked for.
  ASSERT_EQ(Run({"work", "/X", "/K"}, {{"KSK1", "Open"}}, "2026-12-20 08:00:00").status, 0);
  PtyScreen t;
  Start(t);
  Ran beside = Run({"work", "--status=%1 %n"}, {}, "2026-12-20 09:00:00");
  EXPECT_EQ(beside.status, 0) << beside.err;
  EXPECT_EQ(beside.out, "Open 1\n");
  t.SendEsc();
  EXPECT_EQ(t.WaitExit(), 0) << t.Text();
}

}  // namespace
