// The status line: which record it tells of, its total by the screen's
// rules (interruption, units) counted up to now, today's total, and the
// format's fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/status_line.h"
#include "datascreen/datascreen.h"
#include "store/store.h"
#include "support/fixture.h"

namespace {

using kstest::kToday;
using kstest::T;
using kstest::TestRecord;

struct StatusCase {
  const char* what;
  std::vector<TestRecord> records;  // oldest first, in the newest slots
  int now;
  std::string line;                 // the default line
  // Counts the records still running, which can be more than the one the line tells of.
  int running;
  int unit = 1, minimum = 0;        // "Time unit", "Minimum units"
};

// Interruption divides the time: with Acme from 7:00 and Beta from 8:30, both running at 9:00,
// Acme gets 1:30 and Beta 0:30, today 2:00. A call from 8:20 to 8:30 takes ten minutes out of
// Acme's hour, leaving 0:50, but still counts for today, 1:00. A record from 23:00 seen at 0:30
// counts across midnight as 1:30, yet adds nothing to today, because it began yesterday.
TEST(StatusLine, TellsOfTheRunningRecordStartedLastAndToday) {
  const int y = ks::PreviousDay(kToday);
  // Ten placeholder characters fill the primary key's whole field; the line must then start with
  // the next key instead of showing them.
  const std::string placeholder(10, static_cast<char>(ks::kPlaceholder));
  const StatusCase cases[] = {
      {"nothing at all", {}, T(9, 0), "today 0:00", 0},
      {"closed records only; yesterday's are not today's",
       {{.key1 = "Old", .date = y, .start = T(10, 0), .stop = T(12, 0)},
        {.key1 = "Acme", .date = kToday, .start = T(7, 0), .stop = T(8, 10)}},
       T(9, 0), "today 1:10", 0},
      {"one running since 8:05",
       {{.key1 = "Acme", .key2 = "Website", .date = kToday, .start = T(8, 5)}},
       T(9, 0), "Acme/Website 0:55 \xc2\xb7 today 0:55", 1},
      {"two running: the later one is told of; the earlier one is interrupted by it",
       {{.key1 = "Acme", .date = kToday, .start = T(7, 0)},
        {.key1 = "Beta", .key3 = "x7", .date = kToday, .start = T(8, 30)}},
       T(9, 0), "Beta/x7 0:30 \xc2\xb7 today 2:00", 2},
      {"interrupted by a closed record started later: its reduced total",
       {{.key1 = "Acme", .date = kToday, .start = T(8, 0)},
        {.key1 = "Call", .date = kToday, .start = T(8, 20), .stop = T(8, 30)}},
       T(9, 0), "Acme 0:50 \xc2\xb7 today 1:00", 1},
      {"narrative lines take no time",
       {{.key1 = "Acme", .date = kToday, .start = T(8, 0)},
        {.key1 = "Acme", .date = kToday, .start = T(8, 0) + 1, .stop = T(8, 0) + 1}},
       T(8, 45), "Acme 0:45 \xc2\xb7 today 0:45", 1},
      {"running since yesterday evening: its time so far; today is by start date",
       {{.key1 = "Night", .date = y, .start = T(23, 0)}}, T(0, 30), "Night 1:30 \xc2\xb7 today 0:00", 1},
      {"left open yesterday morning: the next run caps it, so nothing runs",
       {{.key1 = "Stale", .date = y, .start = T(7, 0)}}, T(9, 0), "today 0:00", 0},
      {"a key not yet typed is no key",
       {{.key1 = placeholder, .key2 = "Task", .date = kToday, .start = T(8, 0)}},
       T(9, 0), "Task 1:00 \xc2\xb7 today 1:00", 1},
      {"started in this very tick: one tick, by the units",
       {{.date = kToday, .start = T(9, 0)}}, T(9, 0), "0:00 \xc2\xb7 today 0:00", 1},
      {"units of 6 minutes with a minimum of 2",
       {{.key1 = "Acme", .date = kToday, .start = T(8, 55)},
        {.key1 = "Done", .date = kToday, .start = T(7, 0), .stop = T(7, 15)}},
       T(9, 0), "Acme 0:12 \xc2\xb7 today 0:24", 1, 6, 2},
  };
  for (const StatusCase& c : cases) {
    // The same records are put in both orders. With 50 slots and two records the plain order uses
    // 49 and 50 and the reversed one 50 and 49, so the answer has to come from dates and start
    // times, not from slot order.
    for (bool reversed : {false, true}) {
      kstest::World w;
      w.Defaults();
      ks::SetByte(w.st.sb, ks::pos::kTimeUnit, static_cast<uint8_t>(c.unit));
      // In the last case two units of 6 minutes are the least a record counts, so the five minutes
      // of Acme show as 0:12.
      ks::SetByte(w.st.sb, ks::pos::kMinimumUnits, static_cast<uint8_t>(c.minimum));
      // An old closed record the line must not count, and the ring as the
      // screen leaves it sorted by other fields (newest first).
      kstest::PutRecord(w.st, 1, {.key1 = "Ancient", .date = kToday - 30, .start = T(9, 0), .stop = T(17, 0)});
      const int n = w.st.slotCount, k = static_cast<int>(c.records.size());
      for (int i = 0; i < k; ++i)
        kstest::PutRecord(w.st, reversed ? n - i : n - k + 1 + i, c.records[static_cast<size_t>(i)]);
      const ks::StatusFacts f = ks::StatusOf(w.st, kToday, c.now);
      std::string line;
      // An empty format stands for the default line, which leaves out the record's part when
      // nothing runs.
      ASSERT_TRUE(ks::ExpandStatus(f, "", line));
      EXPECT_EQ(line, c.line) << c.what << (reversed ? " (newest first)" : "");
      EXPECT_EQ(f.running, c.running) << c.what;
    }
  }
}

TEST(StatusLine, FormatFieldsAndMistakes) {
  ks::StatusFacts f;
  f.key[1] = "Acme";
  f.key[2] = "Web site";
  f.remarks = "Floor plan \xc3\xa9";
  f.elapsed = T(1, 25);
  f.running = 2;
  f.today = T(5, 40);
  // With nothing running the keys and the elapsed time expand to nothing, while the count and
  // today's total still print, so "[%1 %e] %n %t" gives "[ ] 0 0:05".
  ks::StatusFacts none;
  none.today = T(0, 5);
  struct Case {
    const ks::StatusFacts* facts;
    const char* format;
    const char* line;  // nullptr: the format is refused
  } cases[] = {
      {&f, "%1|%2|%3|%r|%e|%n|%t|%%", "Acme|Web site||Floor plan \xc3\xa9|1:25|2|5:40|%"},
      {&f, "plain text", "plain text"},
      {&f, "%t%t", "5:405:40"},
      {&none, "[%1 %e] %n %t", "[ ] 0 0:05"},
      {&f, "%q", nullptr},
      {&f, "50%", nullptr},
      {&f, "%E", nullptr},
  };
  for (const Case& c : cases) {
    std::string line;
    bool ok = ks::ExpandStatus(*c.facts, c.format, line);
    EXPECT_EQ(ok, c.line != nullptr) << c.format;
    // What line holds after a refusal is left open, so it is compared only for formats that were
    // taken.
    if (c.line && ok) {
      EXPECT_EQ(line, c.line) << c.format;
    }
  }
}

}  // namespace
