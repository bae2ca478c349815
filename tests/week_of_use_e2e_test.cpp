// A working week on the real binary as a user's scripts and a look at the
// data screen each day make it: quiet runs at frozen times open and stop
// records for three clients (one interrupting another), the program is
// started once a day to look and left with Esc; every day's and client's
// total of the report is compared with a sum of the entered times made here.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "support/program_dir.h"
#include "support/pty_screen.h"
#include "support/tool_run.h"

namespace {

using kstest::PtyOptions;
using kstest::PtyScreen;

struct Step {
  int h, m;
  const char* client;
  const char* switches;  // "/K" opens a record with KSK1, "/S /N" stops the client's
};

// Minutes from a day's steps: each open record runs to its client's stop;
// a record opened while another runs takes its time out of that one.
std::map<std::string, int> DaySums(const std::vector<Step>& steps) {
  std::map<std::string, int> sum;
  std::map<std::string, int> openedAt;
  std::vector<std::pair<int, int>> spans;  // (start, stop) in order of opening
  std::vector<std::string> owner;
  for (const Step& s : steps) {
    const int t = s.h * 60 + s.m;
    if (std::string(s.switches) == "/K") {
      openedAt[s.client] = t;
    } else {
      spans.push_back({openedAt[s.client], t});
      owner.push_back(s.client);
    }
  }
  for (size_t i = 0; i < spans.size(); ++i) {
    int minutes = spans[i].second - spans[i].first;
    for (size_t j = 0; j < spans.size(); ++j)  // later records inside it
      if (spans[j].first > spans[i].first && spans[j].first < spans[i].second)
        minutes -= std::min(spans[j].second, spans[i].second) - spans[j].first;
    sum[owner[i]] += minutes;
  }
  return sum;
}

std::string Hm(int minutes) {
  char b[16];
  std::snprintf(b, sizeof b, "%d:%02d", minutes / 60, minutes % 60);
  return b;
}

std::string ReportTotal(const std::string& report) {
  size_t at = report.find("Total for Report:");
  if (at == std::string::npos) return "";
  std::string line = report.substr(at, report.find('\r', at) - at);
  return line.substr(line.find_last_of(' ') + 1);
}

class WeekOfUseE2E : public kstest::ToolRunTest {
 protected:
  void Look(const std::string& when) {
    PtyScreen t;
    StartDataScreen(t, {"week"}, true, {}, when);
    t.SendEsc();
    ASSERT_EQ(t.WaitExit(), 0) << t.Text();
  }
};

TEST_F(WeekOfUseE2E, EveryTotalOfTheWeekIsTheSumOfTheEnteredTimes) {
  const char* days[] = {"2026-12-07", "2026-12-08", "2026-12-09", "2026-12-10", "2026-12-11"};
  std::map<std::string, int> week;
  int weekTotal = 0;
  for (int d = 0; d < 5; ++d) {
    const std::vector<Step> steps = {
        {8, 30, "Acme", "/K"},      {10, 0, "Acme", "/S /N"},      {10, 0, "Nordwind", "/K"},
        {12, 15 + 5 * d, "Nordwind", "/S /N"}, {13, 0, "Acme", "/K"},
        {14, 0, "Harbor", "/K"},    {14, 40 - 3 * d, "Harbor", "/S /N"}, {17, 0 + 7 * d, "Acme", "/S /N"},
    };
    for (const Step& s : steps) {
      char when[32];
      std::snprintf(when, sizeof when, "%s %02d:%02d:00", days[d], s.h, s.m);
      std::vector<std::string> args{"week", "/X"};
      if (std::string(s.switches) == "/K") args.push_back("/K");
      else args.insert(args.end(), {"/S", "/N"});
      ASSERT_EQ(Run(args, {{"KSK1", s.client}}, kstest::Out::kFile, when).status, 0) << when;
      if (s.h == 10 && std::string(s.client) == "Nordwind") Look(std::string(days[d]) + " 11:00:00");
    }
    const std::map<std::string, int> sums = DaySums(steps);
    int dayTotal = 0;
    for (const auto& [client, minutes] : sums) {
      dayTotal += minutes;
      week[client] += minutes;
    }
    weekTotal += dayTotal;
    kstest::Ran r = Run({"week", "--report", std::string("--from=") + days[d], std::string("--to=") + days[d]});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReportTotal(r.out), Hm(dayTotal)) << days[d] << "\n" << r.out;
  }
  for (const auto& [client, minutes] : week) {
    kstest::Ran r = Run({"week", "--report", "--from=2026-12-07", "--to=2026-12-11", "--key1=" + client});
    EXPECT_EQ(ReportTotal(r.out), Hm(minutes)) << client << "\n" << r.out;
  }
  kstest::Ran r = Run({"week", "--report", "--from=2026-12-07"});
  EXPECT_EQ(ReportTotal(r.out), Hm(weekTotal)) << r.out;
  // No record runs on, and no blank record was opened by a start.
  const std::string json = Run({"week", "--export=json", "--from=2026-12-07"}).out;
  EXPECT_EQ(json.find("\"end\": null"), std::string::npos) << json;
  EXPECT_EQ(json.find("\"key1\": \"\""), std::string::npos) << json;
}

}  // namespace
