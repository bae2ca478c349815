// --import on the real binary: the program's own comma and tab files read
// back whole (narrative lines, letters, every date and time form), hostile
// files refused whole with nothing left behind, Timewarrior's tags placed in
// their keys, and code page 437's letters carried through.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <unistd.h>

#include "platform/cp437.h"
#include "support/tool_run.h"

namespace {

using kstest::Ran;

// The first line where two texts differ, both ways; "" when they are equal.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  if (at == a.size() && at == b.size()) return std::string();
  auto line = [&](const std::string& s) {
    size_t from = s.rfind('\n', at == 0 ? 0 : at - 1);
    from = from == std::string::npos ? 0 : from + 1;
    return s.substr(from, s.find('\n', at) - from);
  };
  return line(a) + "\n  instead of\n" + line(b);
}

class ImportE2E : public kstest::ToolRunTest {
 protected:
  // Sets character p of header string h of a data file.
  void SetSetting(const std::string& name, int h, int p, char value) {
    std::string dat = kstest::FileBytes(Path(name));
    ASSERT_GT(dat.size(), static_cast<size_t>((h - 1) * 80 + p));
    dat[static_cast<size_t>((h - 1) * 80 + p - 1)] = value;
    Write(name, dat);
  }
  std::string Json(const std::string& base) { return Run({base, "--export=json"}).out; }
  bool Same(const std::string& name, const std::string& bytes) { return kstest::FileBytes(Path(name)) == bytes; }
};

constexpr const char* kCafe =
    "[{\"key1\":\"Caf\\u00e9\",\"key2\":\"\\u00e9t\\u00e9\",\"remarks\":\"Soci\\u00e9t\\u00e9 G\\u00e9n\\u00e9rale\","
    "\"start\":\"2026-12-18T10:00:00\",\"end\":\"2026-12-18T11:00:00\"},"
    "{\"key1\":\"Caf\\u00e9\",\"key2\":\"\\u00e9t\\u00e9\",\"remarks\":\"Taxi\",\"expense\":12.9,"
    "\"start\":\"2026-12-18T10:00:20\",\"end\":\"2026-12-18T10:00:20\"}]";

// The comma export imported into an empty file gives the same records back,
// narrative lines and letters above 127 included; imported into the file it
// came from, it finds every record present and changes nothing.
TEST_F(ImportE2E, CommaExportRoundTripKeepsNarrativeLinesAndLetters) {
  ASSERT_EQ(FirstRunInTerminal({"work"}), 0);  // 16 samples and a record opened at 9:00
  Write("cafe.json", kCafe);
  ASSERT_EQ(Run({"work", "--import=cafe.json"}).status, 0);
  const std::string csv = Run({"work", "--export=comma"}).out;
  ASSERT_NE(csv.find("\"Soci\xc3\xa9t\xc3\xa9 G\xc3\xa9n\xc3\xa9rale\""), std::string::npos) << csv;
  ASSERT_NE(csv.find("\"Taxi\",12.90,"), std::string::npos) << csv;
  Write("work.csv", csv);

  Ran r = Run({"fresh", "--import=work.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("19 records imported, 0 already present"), std::string::npos) << r.err;
  std::string again = Run({"fresh", "--export=comma"}).out;
  for (size_t at = 0; (at = again.find("\"fresh\",", at)) != std::string::npos;) again.replace(at, 8, "\"work\",");
  EXPECT_EQ(FirstDifference(again, csv), "");

  const std::string before = kstest::FileBytes(Path("work.dat"));
  const std::string json = Json("work");
  r = Run({"work", "--import=work.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("0 records imported, 19 already present"), std::string::npos) << r.err;
  EXPECT_TRUE(Same("work.dat", before));
  EXPECT_EQ(FirstDifference(Json("work"), json), "");
}

// The layouts that give times to the minute lose the tick F8 sets a
// narrative line after its record by: read back, each line follows its
// record again in the order it had (two lines under one record, a line under
// a record that starts in the day's first minute), keeps its expense and
// stays a line, and no record is taken for another one already read.
TEST_F(ImportE2E, MinuteLayoutsPutNarrativeLinesBackUnderTheirRecords) {
  Write("lines.json",
        "[{\"key1\":\"M\\u00fcller\",\"remarks\":\"Stra\\u00dfe K\\u00fcche\",\"start\":\"2026-12-18T09:00:00\","
        "\"end\":\"2026-12-18T12:00:00\"},"
        "{\"key1\":\"M\\u00fcller\",\"remarks\":\"Fliesen K\\u00fcche\",\"expense\":12.9,"
        "\"start\":\"2026-12-18T09:00:20\",\"end\":\"2026-12-18T09:00:20\"},"
        "{\"key1\":\"M\\u00fcller\",\"remarks\":\"Dach\",\"expense\":3,"
        "\"start\":\"2026-12-18T09:00:40\",\"end\":\"2026-12-18T09:00:40\"},"
        "{\"key1\":\"Night\",\"remarks\":\"Server move\",\"start\":\"2026-12-18T00:00:20\","
        "\"end\":\"2026-12-18T02:00:00\"},"
        "{\"key1\":\"Night\",\"remarks\":\"Taxi\",\"expense\":5,"
        "\"start\":\"2026-12-18T00:00:40\",\"end\":\"2026-12-18T00:00:40\"},"
        "{\"key1\":\"Eve\",\"remarks\":\"To midnight\",\"start\":\"2026-12-18T22:00:00\","
        "\"end\":\"2026-12-19T00:00:00\"}]");
  Ran r = Run({"work", "--import=lines.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string json = Json("work");
  struct Layout {
    const char* name;
    std::vector<std::string> exportArgs;
    char layout;  // the stored "Export file format"; 0 leaves it
  };
  const std::vector<Layout> layouts = {
      {"csv", {"--export=csv"}, 0},
      {"comma", {"--export=comma"}, 0},
      {"tab", {"--export"}, 't'},
  };
  for (const Layout& l : layouts) {
    if (l.layout) SetSetting("work.dat", 1, 75, l.layout);
    std::vector<std::string> args{"work"};
    args.insert(args.end(), l.exportArgs.begin(), l.exportArgs.end());
    Write("lines.exp", Run(args).out);
    std::filesystem::remove(Path("fresh.dat"));
    r = Run({"fresh", "--import=lines.exp"});
    ASSERT_EQ(r.status, 0) << l.name << ": " << r.err;
    EXPECT_NE(r.err.find("6 records imported, 0 already present"), std::string::npos) << l.name << ": " << r.err;
    EXPECT_EQ(FirstDifference(Json("fresh"), json), "") << l.name << "\n" << kstest::FileBytes(Path("lines.exp"));
    // Read back into the file it came from, every line is found there.
    const std::string before = kstest::FileBytes(Path("work.dat"));
    r = Run({"work", "--import=lines.exp"});
    ASSERT_EQ(r.status, 0) << l.name << ": " << r.err;
    EXPECT_NE(r.err.find("0 records imported, 6 already present"), std::string::npos) << l.name << ": " << r.err;
    EXPECT_TRUE(Same("work.dat", before)) << l.name;
  }
}

// Every "Export date format", both "Export time of day" forms and the tab
// layout are read by a file whose own settings are the new file's.
TEST_F(ImportE2E, EveryDateAndTimeFormTheExportWritesIsRead) {
  ASSERT_EQ(FirstRunInTerminal({"work", "/N"}), 0);  // the samples, dated 19 December
  Write("dec5.json", "[{\"key1\":\"Early\",\"expense\":3.5,\"start\":\"2026-12-05T07:15:00\","
                     "\"end\":\"2026-12-05T07:45:00\"}]");
  ASSERT_EQ(Run({"work", "--import=dec5.json"}).status, 0);
  // The comma layout writes a "," of a text as ";", the tab layout keeps it.
  const std::string tabbed = Json("work");
  const std::string comma = std::regex_replace(tabbed, std::regex("([a-z]), ([a-z])"), "$1; $2");
  // Times and minutes left out where the decimal day rounds them.
  const std::regex times("T[0-9:]{8}|\"minutes\": [0-9]+");
  struct Form {
    char date, time, layout;
  };
  std::vector<Form> forms;
  for (char d : std::string("0123456iy")) forms.push_back({d, 24, 'c'});
  for (char d : std::string("0125iy")) forms.push_back({d, 'd', 'c'});
  for (char d : std::string("0134y")) forms.push_back({d, 24, 't'});
  for (const Form& f : forms) {
    SetSetting("work.dat", 1, 73, f.date);
    SetSetting("work.dat", 1, 74, f.time);
    SetSetting("work.dat", 1, 75, f.layout);
    const std::string what = std::string("date ") + f.date + " time " + (f.time == 'd' ? "d" : "hm") + " " + f.layout;
    Write("f.exp", Run({"work", "--export"}).out);
    std::filesystem::remove(Path("fresh.dat"));
    const std::string& want = f.layout == 't' ? tabbed : comma;
    Ran r = Run({"fresh", "--import=f.exp"});
    ASSERT_EQ(r.status, 0) << what << ": " << r.err << kstest::FileBytes(Path("f.exp"));
    EXPECT_NE(r.err.find("17 records imported"), std::string::npos) << what << r.err;
    if (f.time == 'd')
      EXPECT_EQ(FirstDifference(std::regex_replace(Json("fresh"), times, ""), std::regex_replace(want, times, "")), "")
          << what;
    else
      EXPECT_EQ(FirstDifference(Json("fresh"), want), "") << what;
  }
}

// Numbered dates whose two numbers are both 12 or less: a line with a
// number above 12 tells the order for the whole file; where none does, the
// data file's own export date form decides; a file that tells both ways,
// or that nothing decides, is refused naming its line.
TEST_F(ImportE2E, DatesThatCanBeReadTwoWaysAreDecidedOrRefused) {
  const std::string line = "\"w\",\"A\",\"\",\"\",\"\",0.00,DATE,\" 8:00\",\" 9:00\",\" 1:00\"\r\n";
  auto file = [&](std::vector<std::string> dates) {
    std::string f;
    for (const std::string& d : dates) f += std::regex_replace(line, std::regex("DATE"), d);
    return f;
  };
  ASSERT_EQ(Run({"dm", "/X/N"}).status, 0);
  ASSERT_EQ(Run({"dash", "/X/N"}).status, 0);
  SetSetting("dash.dat", 1, 73, '5');  // mm-dd-yy: says nothing of slashes
  Write("open.csv", file({"5/03/26"}));
  Ran r = Run({"dm", "--import=open.csv"});  // a new file's form: day first
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Json("dm").find("\"start\": \"2026-03-05T08:00:00\""), std::string::npos) << Json("dm");
  const std::string dash = kstest::FileBytes(Path("dash.dat"));
  r = Run({"dash", "--import=open.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("line 1 cannot be read"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("day first or month first"), std::string::npos) << r.err;
  EXPECT_TRUE(Same("dash.dat", dash));
  Write("told.csv", file({"5/03/26", "12/13/26"}));  // the second line: month first
  r = Run({"dash", "--import=told.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Json("dash").find("\"start\": \"2026-05-03T08:00:00\""), std::string::npos) << Json("dash");
  Write("both.csv", file({"13/03/26", "5/03/26", "03/13/26"}));
  r = Run({"dm", "--import=both.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("line 3 cannot be read"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 1"), std::string::npos) << r.err;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// What a hostile file holds is refused whole, naming its object or line:
// numbers beyond their column, dates outside the calendar, sizes beyond
// what the ring takes. The data file stays as it was, and a missing one is
// not made.
TEST_F(ImportE2E, HostileFilesAreRefusedWholeAndLeaveNothingBehind) {
  const std::string rec = "{\"key1\":\"A\",\"start\":\"2026-12-19T08:00:00\",\"end\":\"2026-12-19T09:00:00\"";
  const std::string csv = "\"w\",\"A\",\"\",\"\",\"\",EXP,DATE,\" 8:00\",STOP,\" 1:00\"\r\n";
  auto line = [&](const std::string& exp, const std::string& date, const std::string& stop = "\" 9:00\"") {
    return std::regex_replace(std::regex_replace(std::regex_replace(csv, std::regex("EXP"), exp),
                                                 std::regex("DATE"), date),
                              std::regex("STOP"), stop);
  };
  struct Case {
    std::string name, bytes, says;
  };
  const std::vector<Case> cases = {
      {"huge expense", "[" + rec + ",\"expense\":1e300}]", "object 1 cannot be read: its expense"},
      {"huge debt", "[" + rec + ",\"expense\":-1e300}]", "object 1 cannot be read: its expense"},
      {"past the column", "[" + rec + "}," + rec + ",\"expense\":1000}]", "object 2 cannot be read: its expense 1000"},
      {"beyond 2050", "[{\"start\":\"2051-01-01T08:00:00\",\"end\":null}]", "object 1 cannot be read: \"start\""},
      {"ends beyond", "[{\"start\":\"2050-12-31T08:00:00\",\"end\":\"2051-01-01T01:00:00\"}]", "object 1 cannot be read: \"end\""},
      {"Timewarrior 1979", "[{\"start\":\"19791231T220000Z\",\"end\":\"19791231T230000Z\"}]", "object 1 cannot be read"},
      {"50 digits", line(std::string(50, '9') + ".00", "19/12/26"), "line 1 cannot be read: its expense"},
      {"letters", line("12.x0", "19/12/26"), "line 1 cannot be read: its expense"},
      {"serial overflow", line("0.00", "19/12/26") + line("0.00", "4295013296"), "line 2 cannot be read: its date"},
      {"serial past 2050", line("0.00", "9999999"), "line 1 cannot be read: its date"},
      {"no such day", line("0.00", "31/02/26"), "line 1 cannot be read: its date"},
      {"no such time", line("0.00", "19/12/26", "\" 9:75\""), "line 1 cannot be read: a time"},
      {"zeros", "[" + Repeat("0,", 200000) + "0]", "object 1 cannot be read: it is not an object"},
      {"values in one object", "[{\"key1\":[" + Repeat("0,", 100000) + "0]}]", "4096 values"},
      {"nesting", std::string(2000, '[') + std::string(2000, ']'), "nesting too deep"},
      {"CSV expense", "Project,Task,Code,Remarks,Expense,Date,Start,End,Minutes,Hours\r\n"
                      "A,,,,1e30,2026-12-19,08:00,09:00,60,1.00\r\n", "row 2 cannot be read: its expense"},
      {"CSV beyond 2050", "Project,Task,Code,Remarks,Expense,Date,Start,End,Minutes,Hours\r\n"
                      "A,,,,0.00,2026-12-19,08:00,09:00,60,1.00\r\nB,,,,0.00,2051-01-01,08:00,09:00,60,1.00\r\n",
       "row 3 cannot be read: the date"},
      {"larger than 16 MB", "[" + rec + ",\"remarks\":\"" + std::string(17 << 20, 'x') + "\"}]", "larger than 16 MB"},
  };
  ASSERT_EQ(FirstRunInTerminal({"work"}), 0);
  const std::string before = kstest::FileBytes(Path("work.dat"));
  for (const Case& c : cases) {
    Write("hostile", c.bytes);
    for (const char* base : {"work", "none"}) {
      Ran r = Run({base, "--import=hostile"});
      EXPECT_EQ(r.status, 1) << c.name << " " << base;
      EXPECT_EQ(Lines(r.err), 1) << c.name << " " << base << ": " << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << " " << base << ": " << r.err;
    }
    EXPECT_TRUE(Same("work.dat", before)) << c.name;
    EXPECT_FALSE(std::filesystem::exists(Path("none.dat"))) << c.name;
    std::filesystem::remove(Path("none.dat"));
  }
}

// An imported record inside a record of the file would take its time by
// the interruption rule: the import is refused, naming both.
TEST_F(ImportE2E, AnImportNeverTakesTimeFromARecordAlreadyThere) {
  ASSERT_EQ(FirstRunInTerminal({"work"}), 0);  // "Mail and day planning" 8:00-8:25 on 19 December
  const std::string before = kstest::FileBytes(Path("work.dat"));
  Write("inside.json", "[{\"key1\":\"Other\",\"start\":\"2026-12-18T08:10:00\",\"end\":\"2026-12-18T08:20:00\"},"
                       "{\"key1\":\"Inside\",\"start\":\"2026-12-19T08:10:00\",\"end\":\"2026-12-19T08:20:00\"}]");
  Ran r = Run({"work", "--import=inside.json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("object 2 overlaps the record of 19Dec26 8:00 (Internal)"), std::string::npos) << r.err;
  EXPECT_TRUE(Same("work.dat", before));
}

// Timewarrior keeps tags sorted: they go to keys by heading, by the values
// the keys already hold, then in order; the rest to the remarks.
TEST_F(ImportE2E, TimewarriorTagsGoToTheirKeys) {
  const std::string known =
      "[{\"key1\":\"Nordwind\",\"key2\":\"Website\",\"start\":\"2026-12-18T08:00:00\",\"end\":\"2026-12-18T09:00:00\"}]";
  Write("known.json", known);
  const std::string tw =
      "[{\"id\":3,\"start\":\"20261219T080000Z\",\"end\":\"20261219T090000Z\",\"tags\":[\"Dev\",\"Nordwind\",\"Website\"]},"
      "{\"id\":2,\"start\":\"20261219T100000Z\",\"end\":\"20261219T103000Z\","
      "\"tags\":[\"Code:X7\",\"Harbor\",\"Support\",\"Zeta\",\"omega\"],\"annotation\":\"call\"},"
      "{\"id\":1,\"start\":\"20261219T110000Z\",\"end\":\"20261219T113000Z\","
      "\"tags\":[\"A very long client name\",\"project=Acme\",\"task:Review\"]}]";
  Write("tw.json", tw);
  ASSERT_EQ(Run({"work", "--import=known.json"}).status, 0);
  Ran r = Run({"work", "--import=tw.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("1 value cut to the width of its field"), std::string::npos) << r.err;
  const std::string json = Json("work");
  for (const char* want : {
           "{\"key1\": \"Nordwind\", \"key2\": \"Website\", \"key3\": \"Dev\", \"remarks\": \"\"",
           "{\"key1\": \"Harbor\", \"key2\": \"Support\", \"key3\": \"X7\", \"remarks\": \"call Zeta omega\"",
           "{\"key1\": \"Acme\", \"key2\": \"Review\", \"key3\": \"A ver\", \"remarks\": \"\"",
       })
    EXPECT_NE(json.find(want), std::string::npos) << want << "\n" << json;

  // The same from the real timew, where it is installed.
  if (access("/usr/bin/timew", X_OK) != 0) GTEST_SKIP() << "timew is not installed";
  const std::string db = Path("twdb");
  auto timew = [&](const std::string& args) {
    std::string cmd = "cd '" + dir.string() + "' && TIMEWARRIORDB='" + db + "' TZ=UTC0 /usr/bin/timew " + args +
                      " </dev/null >>timew.out 2>&1";
    return std::system(cmd.c_str());
  };
  ASSERT_EQ(timew("track 2026-12-19T08:00 - 2026-12-19T09:00 Nordwind Website Dev"), 0)
      << kstest::FileBytes(Path("timew.out"));
  ASSERT_EQ(timew("track 2026-12-19T10:00 - 2026-12-19T10:30 Code:X7 Harbor Support Zeta omega"), 0);
  ASSERT_EQ(timew("annotate @1 call"), 0) << kstest::FileBytes(Path("timew.out"));
  ASSERT_EQ(std::system(("cd '" + dir.string() + "' && TIMEWARRIORDB='" + db +
                         "' TZ=UTC0 /usr/bin/timew export </dev/null >real.json 2>/dev/null")
                            .c_str()),
            0);
  ASSERT_EQ(Run({"real", "--import=known.json"}).status, 0);
  r = Run({"real", "--import=real.json"});
  ASSERT_EQ(r.status, 0) << r.err << kstest::FileBytes(Path("real.json"));
  const std::string real = Json("real");
  EXPECT_NE(real.find("{\"key1\": \"Nordwind\", \"key2\": \"Website\", \"key3\": \"Dev\", \"remarks\": \"\", "
                      "\"expense\": 0, \"start\": \"2026-12-19T08:00:00\""),
            std::string::npos)
      << real;
  EXPECT_NE(real.find("{\"key1\": \"Harbor\", \"key2\": \"Support\", \"key3\": \"X7\", "
                      "\"remarks\": \"call Zeta omega\""),
            std::string::npos)
      << real;
}

// A Timewarrior interval counts its real length (UTC end less start),
// whatever its local wall times show: across the autumn change 01:30 EDT
// to 01:30 EST is an hour, kept as two records that meet at the change.
TEST_F(ImportE2E, TimewarriorIntervalsAcrossAClockChangeCountTheirRealLength) {
  if (access("/usr/share/zoneinfo/America/New_York", R_OK) != 0) GTEST_SKIP() << "no zone data";
  struct Case {
    const char *start, *end;
    int minutes, records;
  };
  const Case cases[] = {
      {"20261101T053000Z", "20261101T063000Z", 60, 2},   // 01:30 EDT - 01:30 EST
      {"20261101T055900Z", "20261101T060100Z", 2, 2},    // 01:59 EDT - 01:01 EST
      {"20261101T043000Z", "20261101T073000Z", 180, 1},  // 00:30 EDT - 02:30 EST
      {"20261101T060000Z", "20261101T063000Z", 30, 1},   // within the repeated hour, EST
      {"20260308T063000Z", "20260308T073000Z", 60, 1},   // 01:30 EST - 03:30 EDT
  };
  const std::map<std::string, std::string> ny{{"TZ", "America/New_York"}};
  for (const Case& c : cases) {
    std::filesystem::remove(Path("ny.dat"));
    Write("tw.json", std::string("[{\"id\":1,\"start\":\"") + c.start + "\",\"end\":\"" + c.end +
                         "\",\"tags\":[\"Night\"]}]");
    Ran r = Run({"ny", "--import=tw.json"}, ny);
    ASSERT_EQ(r.status, 0) << c.start << ": " << r.err;
    const std::string out = Run({"ny", "--export=json"}, ny).out;
    int minutes = 0, records = 0;
    const std::regex each("\"minutes\": ([0-9]+)");
    for (std::sregex_iterator m(out.begin(), out.end(), each), done; m != done; ++m) {
      minutes += std::stoi((*m)[1]);
      ++records;
    }
    EXPECT_EQ(minutes, c.minutes) << c.start << "\n" << out;
    EXPECT_EQ(records, c.records) << c.start << "\n" << out;
    r = Run({"ny", "--import=tw.json"}, ny);  // its pieces are found again
    EXPECT_NE(r.err.find("0 records imported, " + std::to_string(c.records) + " already present"), std::string::npos)
        << c.start << ": " << r.err;
  }
}

// Every letter of code page 437 comes back from JSON and from the comma
// export as it went in; the pictures of control codes, letters the code
// page lacks and control characters become "?", counted on standard error.
// Decomposed letters (u + U+0308, as copied from a PDF) come in as the
// letters themselves, and keys from the shell written so match them.
TEST_F(ImportE2E, LettersWithCombiningMarksAreStoredAsTheLetters) {
  Write("nfd.json", "[{\"key1\":\"Mu\\u0308ller\",\"remarks\":\"Pen\\u0303a\","
                    "\"start\":\"2026-12-18T08:00:00\",\"end\":\"2026-12-18T09:00:00\"}]");
  Ran r = Run({"work", "--import=nfd.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("cannot hold"), std::string::npos) << r.err;
  EXPECT_NE(Json("work").find("\"key1\": \"M\xc3\xbcller\", \"key2\": \"\", \"key3\": \"\", \"remarks\": \"Pe\xc3\xb1" "a\""),
            std::string::npos)
      << Json("work");
  Ran csv = Run({"work", "--export=csv", "--key1=Mu\xcc\x88ller"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_NE(csv.out.find("M\xc3\xbcller,,,Pe\xc3\xb1" "a,"), std::string::npos) << csv.out;
}

TEST_F(ImportE2E, CodePageLettersComeBackAndTheRestIsCounted) {
  std::vector<std::string> chunks(1);
  int inChunk = 0;
  for (int b = 128; b <= 254; ++b) {
    if (b == 177 || b == 250) continue;  // the untyped-key fill and the ditto dot
    if (inChunk == 25) chunks.emplace_back(), inChunk = 0;
    ks::AppendUtf8(chunks.back(), ks::Cp437ToUnicode(static_cast<uint8_t>(b)));
    ++inChunk;
  }
  std::string json = "[";
  for (size_t i = 0; i < chunks.size(); ++i) {
    char start[64];
    std::snprintf(start, sizeof start, "2026-12-18T%02zu:00:00", 8 + i);
    json += std::string(i ? "," : "") + "{\"key1\":\"L" + std::to_string(i) + "\",\"remarks\":\"" + chunks[i] +
            "\",\"start\":\"" + start + "\",\"end\":\"" + std::string(start).replace(14, 2, "30") + "\"}";
  }
  Write("letters.json", json + "]");
  Ran r = Run({"work", "--import=letters.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("cannot hold"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("cut"), std::string::npos) << r.err;
  const std::string out = Json("work");
  for (const std::string& c : chunks) EXPECT_NE(out.find("\"remarks\": \"" + c + "\""), std::string::npos) << c;
  Write("letters.csv", Run({"work", "--export=comma"}).out);
  r = Run({"fresh", "--import=letters.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FirstDifference(Json("fresh"), out), "");

  // A smiley, a section sign (the PC's picture of 21), the euro, a tab.
  Write("other.json", "[{\"key1\":\"\\u263a\\u00a7\",\"remarks\":\"\\u20ac 5\\tok \\u00e9\","
                      "\"start\":\"2026-12-17T08:00:00\",\"end\":\"2026-12-17T09:00:00\"}]");
  r = Run({"work", "--import=other.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("4 characters the data file cannot hold (code page 437) read as \"?\""), std::string::npos)
      << r.err;
  EXPECT_NE(Json("work").find("{\"key1\": \"??\", \"key2\": \"\", \"key3\": \"\", \"remarks\": \"? 5?ok \xc3\xa9\""),
            std::string::npos);
  // A comma file that is no UTF-8 is read as code page 437 bytes.
  Write("old.csv", "\"w\",\"Caf\x82\",\"M\x81ller\",\"\",\"\x9c 5\",0.00,16/12/26,\" 8:00\",\" 9:00\",\" 1:00\"\r\n");
  r = Run({"work", "--import=old.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Json("work").find("{\"key1\": \"Caf\xc3\xa9\", \"key2\": \"M\xc3\xbcller\", \"key3\": \"\", "
                              "\"remarks\": \"\xc2\xa3 5\""),
            std::string::npos)
      << Json("work");
}

}  // namespace
