// The files others read, on the real binary: --export=csv read back by
// Python's csv module and by --import (beside F2's comma form), and
// --export=ics parsed by a real iCalendar parser with its events, times and
// stable UIDs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

#include "support/program_dir.h"
#include "support/tool_run.h"

namespace {

using kstest::Out;
using kstest::Ran;

constexpr const char* kWednesday = "2026-12-16 15:00:00";

// Records with the texts a delimited file trips on, an accented letter, a
// record past midnight and one still running.
constexpr const char* kRecords = R"([
{"key1": "Acme", "key2": "Build", "key3": "B", "remarks": "Fix \"the\" door, again", "expense": 12.5,
 "start": "2026-12-07T09:00:00", "end": "2026-12-07T11:30:00"},
{"key1": "Birch", "key2": "Café", "key3": "N", "remarks": "", "expense": 0,
 "start": "2026-12-08T22:00:00", "end": "2026-12-09T01:00:00"},
{"key1": "Cobalt", "key2": "Plan", "key3": "B", "remarks": "éèêëàâäîïôöûüçéèêëàâäîïôöû",
 "expense": 0, "start": "2026-12-15T13:00:00", "end": "2026-12-15T13:48:00"},
{"key1": "Acme", "key2": "Call", "key3": "B", "remarks": "", "expense": 0,
 "start": "2026-12-16T14:00:00", "end": null}
])";

// The Python that has the module, "" when none has it.
std::string PythonWith(const std::string& module) {
  for (const char* py : {"/usr/bin/python3", "python3"})
    if (std::system((std::string(py) + " -c 'import " + module + "' >/dev/null 2>&1").c_str()) == 0) return py;
  return std::string();
}

std::vector<std::string> Split(const std::string& s, char at) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == at) out.push_back(std::exchange(cur, std::string()));
    else cur += c;
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

class ExportFormatsE2E : public kstest::ToolRunTest {
 protected:
  void SetUp() override {
    kstest::ToolRunTest::SetUp();
    Write("in.json", kRecords);
    Ran r = Go({"w", "--import=in.json"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  Ran Go(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
    return Run(args, env, Out::kFile, kWednesday);
  }
  // Runs a Python script on a file; its standard output.
  std::string Python(const std::string& py, const std::string& script, const std::string& file) {
    Write("script.py", script);
    const std::string cmd = py + " " + Path("script.py") + " " + Path(file) + " >" + Path("py.out") + " 2>&1";
    const int status = std::system(cmd.c_str());
    std::string out = kstest::FileBytes(Path("py.out"));
    EXPECT_EQ(status, 0) << out;
    return out;
  }
};

TEST_F(ExportFormatsE2E, CsvIsReadBackByPythonAndByImportAsTheSameRecords) {
  Ran csv = Go({"w", "--export=csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  // Every line ends in CR LF; the quote and comma are kept, quoted.
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), std::count(csv.out.begin(), csv.out.end(), '\r'));
  EXPECT_NE(csv.out.find("\"Fix \"\"the\"\" door, again\""), std::string::npos) << csv.out;
  Write("w.csv", csv.out);
  const std::string py = PythonWith("csv");
  if (!py.empty()) {
    const std::string rows = Python(py,
                                    "import csv, sys\n"
                                    "for row in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')):\n"
                                    "    print('\\x1f'.join(row))\n",
                                    "w.csv");
    const std::vector<std::string> lines = Split(rows, '\n');
    ASSERT_EQ(lines.size(), 5u) << rows;
    const std::vector<std::vector<std::string>> expected = {
        {"Project", "Task", "Code", "Remarks", "Expense", "Date", "Start", "End", "Minutes", "Hours"},
        {"Acme", "Build", "B", "Fix \"the\" door, again", "12.50", "2026-12-07", "09:00", "11:30", "150", "2.50"},
        {"Birch", "Café", "N", "", "0.00", "2026-12-08", "22:00", "01:00", "180", "3.00"},
        {"Cobalt", "Plan", "B", "éèêëàâäîïôöûüçéèêëàâäîïôöû",
         "0.00", "2026-12-15", "13:00", "13:48", "48", "0.80"},
        {"Acme", "Call", "B", "", "0.00", "2026-12-16", "14:00", "", "60", "1.00"},  // running: minutes so far
    };
    for (size_t i = 0; i < expected.size(); ++i) {
      std::vector<std::string> got = Split(lines[i], '\x1f');
      got.resize(10);
      EXPECT_EQ(got, expected[i]) << "row " << i;
    }
  }
  // --import takes it back into a new file: the same records, the running
  // one still running; F2's comma form is read as before.
  Ran json = Go({"w", "--export=json"});
  Ran in = Go({"copy", "--import=w.csv"});
  ASSERT_EQ(in.status, 0) << in.err;
  EXPECT_NE(in.err.find("4 records imported"), std::string::npos) << in.err;
  EXPECT_EQ(Go({"copy", "--export=json"}).out, json.out);
  EXPECT_NE(Go({"copy", "--import=w.csv"}).err.find("0 records imported, 4 already present"), std::string::npos);
  Write("w.comma", Go({"w", "--export=comma"}).out);
  Ran comma = Go({"third", "--import=w.comma"});
  EXPECT_EQ(comma.status, 0) << comma.err;
  EXPECT_NE(comma.err.find("4 records imported"), std::string::npos) << comma.err;
  // A broken CSV names its row and imports nothing.
  Write("bad.csv", csv.out.substr(0, csv.out.find("\r\n") + 2) + "Acme,x,y,z,1.00,2026-13-01,09:00,10:00,60,1.00\r\n");
  Ran bad = Go({"w", "--import=bad.csv"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("row 2 cannot be read"), std::string::npos) << bad.err;
}

// Records started in one tick are spread over the ticks that follow, so the
// second of two started at once begins 20 seconds ahead of now: until then
// it has run no time, not a day (in the CSV and in the summary).
TEST_F(ExportFormatsE2E, ARecordWhoseStartIsStillAheadHasRunNoTime) {
  constexpr const char* kNow = "2026-12-16 15:00:52";
  for (const char* key : {"Dove", "Elm"}) ASSERT_EQ(Run({"w", "/X", "/K"}, {{"KSK1", key}}, Out::kFile, kNow).status, 0);
  Ran csv = Run({"w", "--export=csv"}, {}, Out::kFile, kNow);
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_NE(csv.out.find("\r\nElm,,,,0.00,2026-12-16,15:01,,0,0.00\r\n"), std::string::npos) << csv.out;
  Ran summary = Run({"w", "--summary=day"}, {}, Out::kFile, kNow);
  EXPECT_EQ(summary.out.find("24:00"), std::string::npos) << summary.out;
}

TEST_F(ExportFormatsE2E, IcsIsParsedByARealParserWithStableUidsAndUtcTimes) {
  const std::map<std::string, std::string> berlin{{"TZ", "CET-1CEST,M3.5.0,M10.5.0/3"}};
  Ran first = Go({"w", "--export=ics"}, berlin);
  ASSERT_EQ(first.status, 0) << first.err;
  // Lines end in CR LF and none is longer than 75 octets; the remark of
  // two-octet letters was folded, never inside a letter.
  for (const std::string& l : Split(first.out, '\n')) {
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.back(), '\r');
    EXPECT_LE(l.size() - 1, 75u) << l;
  }
  EXPECT_NE(first.out.find("\r\n "), std::string::npos);
  // The same records give the same UIDs, one per closed record.
  Ran second = Go({"w", "--export=ics"}, berlin);
  EXPECT_EQ(second.out, first.out);
  std::set<std::string> uids;
  for (const std::string& l : Split(first.out, '\n'))
    if (l.rfind("UID:", 0) == 0) uids.insert(l);
  EXPECT_EQ(uids.size(), 3u);

  const std::string py = PythonWith("icalendar");
  if (py.empty()) GTEST_SKIP() << "python3-icalendar is not installed";
  Write("w.ics", first.out);
  const std::string events = Python(py,
                                    "import icalendar, sys\n"
                                    "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
                                    "for e in cal.walk('VEVENT'):\n"
                                    "    print('|'.join([str(e['UID']), e.decoded('DTSTART').strftime('%Y%m%dT%H%M%S%z'),\n"
                                    "        e.decoded('DTEND').strftime('%Y%m%dT%H%M%S%z'), str(e['SUMMARY']),\n"
                                    "        e['CATEGORIES'].to_ical().decode(), e.decoded('DESCRIPTION').decode().replace('\\n', '~')]))\n",
                                    "w.ics");
  const std::vector<std::string> lines = Split(events, '\n');
  ASSERT_EQ(lines.size(), 3u) << events;
  struct Event {
    const char* start;
    const char* end;
    const char* summary;
    const char* categories;
    const char* description;
  };
  const Event expected[] = {
      {"20261207T080000+0000", "20261207T103000+0000", "Acme / Build / B", "Acme,Build,B",
       "Fix \"the\" door, again"},
      {"20261208T210000+0000", "20261209T000000+0000", "Birch / Café / N", "Birch,Café,N", "Expense: 0.00"},
      {"20261215T120000+0000", "20261215T124800+0000", "Cobalt / Plan / B", "Cobalt,Plan,B",
       "éèêëàâäîïôöûüçéèêëàâäîïôöû"},
  };
  for (size_t i = 0; i < 3; ++i) {
    const std::vector<std::string> f = Split(lines[i], '|');
    ASSERT_GE(f.size(), 6u) << lines[i];
    EXPECT_TRUE(uids.count("UID:" + f[0] + "\r")) << f[0];
    EXPECT_EQ(f[1], expected[i].start);
    EXPECT_EQ(f[2], expected[i].end);
    EXPECT_EQ(f[3], expected[i].summary);
    EXPECT_EQ(f[4], expected[i].categories);
    std::string description = f[5];
    for (size_t k = 6; k < f.size(); ++k) description += "|" + f[k];
    EXPECT_NE(description.find(expected[i].description), std::string::npos) << description;
  }
  EXPECT_NE(events.find("Elapsed: 2:30"), std::string::npos) << events;
  EXPECT_NE(events.find("Expense: 12.50"), std::string::npos) << events;
}

}  // namespace

namespace {

// A second parser, where it is packaged: vobject reads the same events,
// times and UIDs.
TEST_F(ExportFormatsE2E, IcsIsReadByASecondParserAlike) {
  const std::string py = PythonWith("vobject");
  if (py.empty()) GTEST_SKIP() << "python3-vobject is not installed";
  Ran ics = Go({"w", "--export=ics"}, {{"TZ", "CET-1CEST,M3.5.0,M10.5.0/3"}});
  ASSERT_EQ(ics.status, 0) << ics.err;
  Write("w.ics", ics.out);
  const std::string events = Python(py,
                                    "import vobject, sys\n"
                                    "cal = vobject.readOne(open(sys.argv[1], encoding='utf-8').read())\n"
                                    "for e in cal.vevent_list:\n"
                                    "    print(e.uid.value, e.dtstart.value.strftime('%Y%m%dT%H%M%S%z'),\n"
                                    "          e.dtend.value.strftime('%Y%m%dT%H%M%S%z'))\n",
                                    "w.ics");
  const std::vector<std::string> lines = Split(events, '\n');
  ASSERT_EQ(lines.size(), 3u) << events;
  const char* const times[] = {"20261207T080000+0000 20261207T103000+0000", "20261208T210000+0000 20261209T000000+0000",
                               "20261215T120000+0000 20261215T124800+0000"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NE(lines[i].find(times[i]), std::string::npos) << lines[i];
    const std::string uid = lines[i].substr(0, lines[i].find(' '));
    EXPECT_NE(ics.out.find("UID:" + uid + "\r\n"), std::string::npos) << uid;
  }
}

}  // namespace
