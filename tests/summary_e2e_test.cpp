// --summary on the real binary: a fixed data file of records over two weeks
// and three clients, summed by day, week and month and compared with sums
// made here from the same records; the bars' lengths, the key lines, the
// billing, a running record, colour by where the output goes, and the
// JSON of the same figures.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "store/store.h"
#include "support/program_dir.h"
#include "support/tool_run.h"

namespace {

using kstest::Out;
using kstest::Ran;

constexpr const char* kWednesday = "2026-12-16 15:00:00";  // in 2026-W51

struct Rec {
  const char* client;
  const char* day;
  int startMin, endMin;  // minutes of the day; endMin < 0: still running
  float expense;
};

// Two weeks (W50 and W51) and a day of W49, three clients, no overlaps;
// every time a whole number of the default time unit.
constexpr Rec kRecords[] = {
    {"Acme", "2026-12-04", 9 * 60, 10 * 60, 0},        // Friday of W49
    {"Acme", "2026-12-07", 9 * 60, 11 * 60, 12.5f},
    {"Birch", "2026-12-07", 13 * 60, 14 * 60 + 30, 0},
    {"Cobalt", "2026-12-09", 8 * 60, 8 * 60 + 48, 0},
    {"Birch", "2026-12-11", 10 * 60, 16 * 60, 0},
    {"Acme", "2026-12-14", 9 * 60, 12 * 60, 0},
    {"Cobalt", "2026-12-14", 13 * 60, 13 * 60 + 36, 4},
    {"Birch", "2026-12-15", 8 * 60, 9 * 60 + 12, 0},
    {"Acme", "2026-12-16", 8 * 60, 10 * 60, 0},
    {"Cobalt", "2026-12-16", 14 * 60, -1, 0},            // running at 15:00: 60 minutes so far
};
constexpr int kNowMinute = 15 * 60;

int Minutes(const Rec& r) { return (r.endMin < 0 ? kNowMinute : r.endMin) - r.startMin; }

std::string Clock(int m) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:00", m / 60, m % 60);
  return buf;
}

std::string Hm(int minutes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d", minutes / 60, minutes % 60);
  return buf;
}

// The independent sums: minutes by day, by client, in a range of days.
struct Sums {
  std::map<std::string, int> day, client;
  int total = 0;
  bool running = false;
};
Sums SumOf(const std::string& from, const std::string& to) {
  Sums s;
  for (const Rec& r : kRecords) {
    if (r.day < from || r.day > to) continue;
    s.day[r.day] += Minutes(r);
    s.client[r.client] += Minutes(r);
    s.total += Minutes(r);
    s.running = s.running || r.endMin < 0;
  }
  return s;
}

// The character cells of a UTF-8 text.
size_t Cells(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The eighths of a block a bar of blocks U+2588..U+258F holds.
int Eighths(const std::string& line) {
  int eighths = 0;
  for (size_t i = 0; i + 2 < line.size(); ++i) {
    if (static_cast<unsigned char>(line[i]) != 0xE2 || static_cast<unsigned char>(line[i + 1]) != 0x96) continue;
    const int low = static_cast<unsigned char>(line[i + 2]);
    if (low >= 0x88 && low <= 0x8F) eighths += 8 - (low - 0x88);
  }
  return eighths;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The line whose label is label (at the start of the line).
std::string LineOf(const std::string& text, const std::string& label) {
  for (const std::string& l : LinesOf(text))
    if (l.compare(0, label.size(), label) == 0 && (l.size() == label.size() || l[label.size()] == ' ')) return l;
  return std::string();
}

// The h:mm after the label, with its running mark.
std::string TimeOf(const std::string& text, const std::string& label) {
  std::smatch m;
  const std::string line = LineOf(text, label);
  static const std::regex kTime(R"(^\S.*?\s+(\d+:\d\d\*?)(\s|$))");
  return std::regex_search(line, m, kTime) ? m[1].str() : std::string("(none)");
}

class SummaryE2E : public kstest::ToolRunTest {
 protected:
  void SetUp() override {
    kstest::ToolRunTest::SetUp();
    std::string json = "[";
    for (const Rec& r : kRecords) {
      if (json.size() > 1) json += ",\n";
      json += std::string("{\"key1\": \"") + r.client + "\", \"key2\": \"Work\", \"key3\": \"B\", \"remarks\": \"\", " +
              "\"expense\": " + std::to_string(r.expense) + ", \"start\": \"" + r.day + "T" + Clock(r.startMin) +
              "\", \"end\": " + (r.endMin < 0 ? std::string("null") : "\"" + std::string(r.day) + "T" + Clock(r.endMin) + "\"") +
              "}";
    }
    Write("in.json", json + "]");
    Ran r = Run({"w", "--import=in.json"}, {}, Out::kFile, kWednesday);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  Ran Summary(std::vector<std::string> args, std::map<std::string, std::string> env = {},
              Out out = Out::kPipe) {
    args.insert(args.begin(), "w");
    return Run(args, env, out, kWednesday);
  }
  // A constant billing rate, stored in the data file's settings.
  void BillAt(float rate) {
    std::fstream f(Path("w.dat"), std::ios::in | std::ios::out | std::ios::binary);
    const std::string single = ks::PackSingle(rate);
    f.seekp(7 * 80 + 29);
    f.put('c');
    f.write(single.data(), static_cast<std::streamsize>(single.size()));
  }
};

TEST_F(SummaryE2E, DayWeekAndMonthAgreeWithTheRecordsSums) {
  struct Case {
    std::vector<std::string> args;
    std::string from, to;
    std::vector<std::pair<std::string, std::string>> rows;  // label, day range it sums
  };
  const Case cases[] = {
      {{"--summary"}, "2026-12-14", "2026-12-20",
       {{"Mon 2026-12-14", "2026-12-14"}, {"Tue 2026-12-15", "2026-12-15"}, {"Wed 2026-12-16", "2026-12-16"},
        {"Thu 2026-12-17", "2026-12-17"}, {"Sun 2026-12-20", "2026-12-20"}}},
      {{"--summary=week", "--from=2026-12-08"}, "2026-12-08", "2026-12-13",
       {{"Tue 2026-12-08", "2026-12-08"}, {"Wed 2026-12-09", "2026-12-09"}, {"Fri 2026-12-11", "2026-12-11"}}},
      {{"--summary=month"}, "2026-12-01", "2026-12-31",
       {{"2026-W49", "2026-12-01..2026-12-06"}, {"2026-W50", "2026-12-07..2026-12-13"},
        {"2026-W51", "2026-12-14..2026-12-20"}, {"2026-W53", "2026-12-28..2026-12-31"}}},
      {{"--summary=day"}, "2026-12-16", "2026-12-16", {{"08:00-10:00 Acme", "2026-12-16..2026-12-16:Acme"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    Ran r = Summary(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const Sums all = SumOf(c.from, c.to);
    for (const auto& [label, range] : c.rows) {
      std::string from = range.substr(0, 10), to = range.size() >= 22 ? range.substr(12, 10) : from;
      Sums s = SumOf(from, to);
      int minutes = s.total;
      bool running = s.running;
      if (size_t colon = range.find(':'); colon != std::string::npos) {
        minutes = 0;
        running = false;
        for (const Rec& rec : kRecords)
          if (rec.day == from && range.substr(colon + 1) == rec.client && rec.endMin >= 0) minutes += Minutes(rec);
      }
      EXPECT_EQ(TimeOf(r.out, label), Hm(minutes) + (running ? "*" : "")) << label << "\n" << r.out;
    }
    for (const auto& [client, minutes] : all.client) {
      const std::string line = LineOf(r.out, client);
      EXPECT_NE(line.find(" " + Hm(minutes)), std::string::npos) << client << "\n" << r.out;
      char share[16];
      std::snprintf(share, sizeof share, "%.1f%%", std::round(1000.0 * minutes / all.total) / 10.0);
      EXPECT_NE(line.find(share), std::string::npos) << client << " " << share << "\n" << r.out;
    }
    EXPECT_EQ(TimeOf(r.out, "Total"), Hm(all.total) + (all.running ? "*" : "")) << r.out;
    EXPECT_EQ(r.out.find("up to now (15:00)") != std::string::npos, all.running) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);  // piped: no colour
  }
}

TEST_F(SummaryE2E, BarsAreProportionalAndTheLongestFillsTheWidth) {
  for (int width : {60, 80, 132}) {
    Ran r = Summary({"--summary=week", "--from=2026-12-07"}, {{"COLUMNS", std::to_string(width)}});
    ASSERT_EQ(r.status, 0) << r.err;
    const Sums s = SumOf("2026-12-07", "2026-12-13");
    int most = 0;
    for (const auto& [day, m] : s.day) most = std::max(most, m);
    const std::string longest = LineOf(r.out, "Fri 2026-12-11");
    ASSERT_EQ(Eighths(longest) % 8, 0) << longest;
    EXPECT_EQ(Cells(longest), static_cast<size_t>(width)) << longest;
    const int barCells = Eighths(longest) / 8;
    for (const char* day : {"2026-12-07", "2026-12-09", "2026-12-10"}) {
      const int m = s.day.count(day) ? s.day.at(day) : 0;
      const int expected = static_cast<int>(std::floor(8.0 * barCells * m / most + 0.5));
      const std::string label = std::string(day == std::string("2026-12-07") ? "Mon " : day == std::string("2026-12-09") ? "Wed " : "Thu ") + day;
      EXPECT_EQ(Eighths(LineOf(r.out, label)), expected) << label << " at " << width << "\n" << r.out;
    }
    for (const std::string& l : LinesOf(r.out)) EXPECT_LE(Cells(l), static_cast<size_t>(width)) << l;
  }
}

TEST_F(SummaryE2E, BillingIsRateTimesTimePlusExpensesAsTheReportBillsIt) {
  BillAt(60);  // one unit of money a minute
  Ran r = Summary({"--summary=week", "--from=2026-12-07"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(LineOf(r.out, "Mon 2026-12-07").find("222.50"), std::string::npos) << r.out;  // 210 min + 12.50
  EXPECT_NE(LineOf(r.out, "Acme").find("132.50"), std::string::npos) << r.out;
  EXPECT_NE(LineOf(r.out, "Total").find("630.50"), std::string::npos) << r.out;  // 618 min + 12.50
  EXPECT_EQ(LineOf(r.out, "Tue 2026-12-08").find('.'), std::string::npos) << r.out;  // nothing billed, no amount
  // The report's "Total Billed" over the same days says the same.
  Ran report = Run({"w", "--report", "--from=2026-12-07", "--to=2026-12-13"}, {}, Out::kFile, kWednesday);
  ASSERT_EQ(report.status, 0) << report.err;
  std::string billed;
  for (const std::string& l : LinesOf(report.out))
    if (l.find("Total Billed:") != std::string::npos) billed = l;  // the last is the grand total's
  EXPECT_NE(billed.find("630.50"), std::string::npos) << report.out;
  Ran json = Summary({"--summary=week", "--from=2026-12-07", "--json"});
  EXPECT_NE(json.out.find("\"total\": {\"minutes\": 618, \"billed\": 630.5"), std::string::npos) << json.out;
}

TEST_F(SummaryE2E, AmountsCarryTheCurrencyLetterAsUtf8) {
  BillAt(60);
  // The symbol as the data file holds it (code page 437), as the summary must write it.
  const std::pair<const char*, const char*> cases[] = {{"  \x9c", "\xc2\xa3"}, {"  \x9d", "\xc2\xa5"}, {"  \x9f", "\xc6\x92"}};
  for (const auto& [stored, utf8] : cases) {
    SCOPED_TRACE(utf8);
    {
      std::fstream f(Path("w.dat"), std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(7 * 80 + 20);
      f.write(stored, 3);
    }
    Ran r = Summary({"--summary=week", "--from=2026-12-07"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(LineOf(r.out, "Total").find(std::string(utf8) + "630.50"), std::string::npos) << r.out;
    EXPECT_NE(LineOf(r.out, "Acme").find(std::string(utf8) + "132.50"), std::string::npos) << r.out;
    // Every line is UTF-8: no lone byte of the code page.
    for (size_t i = 0; i < r.out.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(r.out[i]);
      if (c < 0x80) continue;
      size_t n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : 0;
      ASSERT_GT(n, 0u) << "byte " << i << "\n" << r.out;
      for (size_t k = 1; k <= n; ++k)
        ASSERT_EQ(static_cast<unsigned char>(r.out[i + k]) & 0xC0, 0x80) << "byte " << i + k << "\n" << r.out;
      i += n;
    }
    // The amounts still line up in one column, counted in characters.
    const std::string total = LineOf(r.out, "Total"), acme = LineOf(r.out, "Acme");
    EXPECT_EQ(Cells(total), Cells(acme)) << r.out;
  }
}

// A narrative line (F8: text or an expense under a record, no time of its
// own) is no row of the day: its expense is billed on its record's row and
// in the day's, the key's and the total's amounts.
TEST_F(SummaryE2E, NarrativeLinesAreNoRowsOfTheDayAndBillOnTheirRecord) {
  // Two lines under Acme's 9:00-12:00 of Monday 14 December, as F8 places them.
  Write("lines.json",
        "[{\"key1\": \"Acme\", \"key2\": \"Work\", \"key3\": \"B\", \"remarks\": \"Tiles\", \"expense\": 12.9,"
        " \"start\": \"2026-12-14T09:00:20\", \"end\": \"2026-12-14T09:00:20\"},"
        "{\"key1\": \"Acme\", \"key2\": \"Work\", \"key3\": \"B\", \"remarks\": \"Roof\", \"expense\": 3,"
        " \"start\": \"2026-12-14T09:00:40\", \"end\": \"2026-12-14T09:00:40\"}]");
  Ran r = Run({"w", "--import=lines.json"}, {}, Out::kFile, kWednesday);
  ASSERT_EQ(r.status, 0) << r.err;
  BillAt(60);  // one unit of money a minute
  r = Summary({"--summary=day", "--from=2026-12-14"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> rows;
  for (const std::string& l : LinesOf(r.out))
    if (std::regex_search(l, std::regex("^\\d\\d:\\d\\d-"))) rows.push_back(l);
  ASSERT_EQ(rows.size(), 2u) << r.out;
  EXPECT_EQ(rows[0].compare(0, 16, "09:00-12:00 Acme"), 0) << r.out;
  EXPECT_NE(rows[0].find("$195.90"), std::string::npos) << r.out;  // 180 minutes + 12.90 + 3.00
  EXPECT_EQ(rows[1].compare(0, 18, "13:00-13:36 Cobalt"), 0) << r.out;
  EXPECT_NE(rows[1].find("$40.00"), std::string::npos) << r.out;  // 36 minutes + 4.00
  EXPECT_NE(LineOf(r.out, "Acme").find("$195.90"), std::string::npos) << r.out;
  EXPECT_NE(LineOf(r.out, "Total").find("$235.90"), std::string::npos) << r.out;
  EXPECT_EQ(TimeOf(r.out, "Total"), "3:36") << r.out;
  // The week counts the lines' expenses on their day and no time for them.
  r = Summary({"--summary=week", "--from=2026-12-14"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(LineOf(r.out, "Mon 2026-12-14").find("$235.90"), std::string::npos) << r.out;
  EXPECT_EQ(TimeOf(r.out, "Mon 2026-12-14"), "3:36") << r.out;
}

TEST_F(SummaryE2E, JsonGivesTheSameFigures) {
  Ran r = Summary({"--summary=month", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Sums s = SumOf("2026-12-01", "2026-12-31");
  for (const auto& [day, m] : s.day)
    EXPECT_NE(r.out.find("{\"date\": \"" + day + "\", \"minutes\": " + std::to_string(m) + ","), std::string::npos)
        << day << "\n" << r.out;
  for (const auto& [client, m] : s.client)
    EXPECT_NE(r.out.find("{\"key1\": \"" + client + "\", \"share\": "), std::string::npos) << client;
  EXPECT_NE(r.out.find("\"week\": \"2026-W50\", \"minutes\": " + std::to_string(SumOf("2026-12-07", "2026-12-13").total)),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"total\": {\"minutes\": " + std::to_string(s.total) + ", \"billed\": null, \"running\": true}"),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"running\": 1}"), std::string::npos) << r.out;
  // One object that python reads, where python is at hand.
  if (std::system("python3 -c 1 2>/dev/null") == 0) {
    Write("s.json", r.out);
    EXPECT_EQ(std::system(("python3 -c \"import json,sys; d=json.load(open('" + Path("s.json") +
                           "')); sys.exit(0 if sum(x['minutes'] for x in d['days']) == d['total']['minutes'] and "
                           "len(d['weeks']) == 5 else 1)\"").c_str()),
              0);
  }
}

// Output on a pseudo-terminal: the bytes the program wrote to it.
std::string OnTerminal(const std::string& binary, const std::string& dir, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env) {
  int master = -1;
  winsize ws{};
  ws.ws_col = 100;
  ws.ws_row = 30;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(master);
  waitpid(pid, nullptr, 0);
  return out;
}

TEST_F(SummaryE2E, ColourOnATerminalUnlessNoColorOrNeverAndAlwaysForcesIt) {
  std::map<std::string, std::string> env{{"TZ", "UTC0"}, {"HOME", dir.string()}, {"XDG_RUNTIME_DIR", Path("run")},
                                         {"KESTRUNE_NOW", kWednesday}};
  env.erase("COLUMNS");
  unsetenv("COLUMNS");
  struct Case {
    std::vector<std::string> args;
    bool noColor;
    bool colour;
  };
  for (const Case& c : {Case{{"w", "--summary"}, false, true}, Case{{"w", "--summary"}, true, false},
                        Case{{"w", "--summary", "--color=never"}, false, false},
                        Case{{"w", "--summary", "--color=always"}, true, true}}) {
    auto e = env;
    if (c.noColor) e["NO_COLOR"] = "1";
    const std::string out = OnTerminal(binary, dir.string(), c.args, e);
    EXPECT_EQ(out.find("\x1b[") != std::string::npos, c.colour) << c.args.back() << " NO_COLOR " << c.noColor << "\n" << out;
    if (c.colour) {
      EXPECT_NE(out.find("\x1b[1mWed 2026-12-16"), std::string::npos) << out;  // today bold
      // The terminal's 100 columns are filled by the longest bar's line.
      bool full = false;
      for (const std::string& l : LinesOf(out)) full = full || Cells(std::regex_replace(l, std::regex("\x1b\\[[0-9;]*m|\r"), "")) == 100;
      EXPECT_TRUE(full) << out;
    }
  }
  // Piped with --color=always: colour all the same.
  EXPECT_NE(Summary({"--summary", "--color=always"}).out.find("\x1b["), std::string::npos);
}

TEST_F(SummaryE2E, KeyFiltersAndWrongValuesAreRefused) {
  Ran r = Summary({"--summary=week", "--from=2026-12-07", "--key1=Birch"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(TimeOf(r.out, "Total"), Hm(90 + 360)) << r.out;
  EXPECT_EQ(LineOf(r.out, "Acme"), "");
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--summary=year"}, {"--summary", "--export"}, {"--json"}, {"--summary", "--color=blue"},
        {"--color=always"}}) {
    Ran b = Summary(bad);
    EXPECT_EQ(b.status, 1) << bad.front();
    EXPECT_EQ(b.out, "");
    EXPECT_NE(b.err.find("kestrune: "), std::string::npos);
  }
}

// Totals the data file holds stale (all 0 here) are counted afresh by the
// screen's rules for every day of the period, its first and last included.
TEST_F(SummaryE2E, StaleStoredTotalsAreCountedAfreshForEveryDayOfThePeriod) {
  const Ran fresh = Summary({"--summary=month"});
  ASSERT_EQ(fresh.status, 0) << fresh.err;
  {
    std::string dat = kstest::FileBytes(Path("w.dat"));
    for (size_t at = ks::kHeaderRecords * ks::kFileRecLen; at + ks::kFileRecLen <= dat.size(); at += ks::kFileRecLen)
      dat[at + 60] = dat[at + 61] = '\0';
    Write("w.dat", dat);
  }
  EXPECT_EQ(Summary({"--summary=month"}).out, fresh.out);
  struct Case {
    std::vector<std::string> args;
    std::string from, to;
  };
  const Case cases[] = {{{"--summary"}, "2026-12-14", "2026-12-20"},
                        {{"--summary=day", "--from=2026-12-14"}, "2026-12-14", "2026-12-14"},
                        {{"--summary=week", "--from=2026-12-09", "--to=2026-12-11"}, "2026-12-09", "2026-12-11"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    Ran r = Summary(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const Sums s = SumOf(c.from, c.to);
    EXPECT_EQ(TimeOf(r.out, "Total"), Hm(s.total) + (s.running ? "*" : "")) << r.out;
  }
}

// The archive keeps records in the order they left the ring, whatever
// their dates: --archive finds the period's wherever they stand among
// thousands of others (past the first blocks read), adds them to the days,
// the keys and the total with the totals they were stored with, and leaves
// out those of the days before and after, and a damaged one, told.
TEST_F(SummaryE2E, TheArchiveAddsThePeriodsRecordsWhereverTheyStand) {
  auto rec = [](const std::string& key, int y, int m, int d, int startMin, int endMin) {
    std::string r = kstest::PackedRecord({.key1 = key, .date = ks::DayNumber(y, m, d), .start = startMin * 3,
                                          .stop = endMin * 3, .total = (endMin - startMin) * 3});
    r.resize(ks::kFileRecLen, '\0');
    return r;
  };
  std::string arc = rec("Acme", 2026, 12, 15, 10 * 60, 11 * 60);  // the first record of all
  for (int i = 0; i < 8000; ++i) arc += rec("Old", 2019 + i % 3, 1 + i % 12, 1 + i % 28, 8 * 60, 9 * 60);
  arc += rec("Dune", 2026, 12, 13, 7 * 60, 8 * 60);  // the Sunday before
  std::string damaged = rec("Dune", 2026, 12, 16, 7 * 60, 8 * 60);
  damaged[57] = '\xff';
  arc += damaged;
  arc += rec("Old", 2020, 5, 5, 8 * 60, 9 * 60);
  arc += rec("Dune", 2026, 12, 20, 7 * 60, 8 * 60 + 30);  // the period's last day, the last record but one
  arc += rec("Dune", 2026, 12, 21, 7 * 60, 8 * 60);      // the Monday after
  Write("w.arc", arc);
  const Sums ring = SumOf("2026-12-14", "2026-12-20");

  Ran r = Summary({"--summary", "--archive"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(TimeOf(r.out, "Tue 2026-12-15"), Hm(ring.day.at("2026-12-15") + 60)) << r.out;
  EXPECT_EQ(TimeOf(r.out, "Sun 2026-12-20"), Hm(90)) << r.out;
  EXPECT_EQ(TimeOf(r.out, "Dune"), Hm(90)) << r.out;
  EXPECT_EQ(TimeOf(r.out, "Acme"), Hm(ring.client.at("Acme") + 60)) << r.out;
  EXPECT_EQ(LineOf(r.out, "Old"), "") << r.out;
  EXPECT_EQ(TimeOf(r.out, "Total"), Hm(ring.total + 150) + "*") << r.out;
  EXPECT_NE(r.err.find("1 damaged record of "), std::string::npos) << r.err;

  // The day's rows in order of their starts, the ring's and the archive's
  // among each other.
  r = Summary({"--summary=day", "--from=2026-12-15", "--archive"});
  ASSERT_EQ(r.status, 0) << r.err;
  const size_t birch = r.out.find("08:00-09:12 Birch"), acme = r.out.find("10:00-11:00 Acme");
  ASSERT_NE(birch, std::string::npos) << r.out;
  ASSERT_NE(acme, std::string::npos) << r.out;
  EXPECT_LT(birch, acme) << r.out;

  // --to narrows the archive's days as the ring's; without --archive it is not read.
  r = Summary({"--summary", "--archive", "--to=2026-12-19"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(LineOf(r.out, "Dune"), "") << r.out;
  EXPECT_EQ(TimeOf(r.out, "Total"), Hm(SumOf("2026-12-14", "2026-12-19").total + 60) + "*") << r.out;
  r = Summary({"--summary"});
  EXPECT_EQ(LineOf(r.out, "Dune"), "") << r.out;
  EXPECT_EQ(r.err, "");
}

}  // namespace
