// The summary as text (label, h:mm, share, bar and amount in columns that
// fill the width, colour on request) and as one JSON object.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/cp437.h"
#include "report/report.h"
#include "report/summary.h"
#include "store/store.h"

namespace ks {

namespace {

// Renders an already computed Summary without changing it. The text side works in two passes: it
// first measures labels, times and amounts to fix the column widths, then writes the lines, giving
// the bar what width is left. Padding is counted in code page bytes, so it comes before the
// conversion to UTF-8. The JSON side appends to one string through small helpers, and both sides
// take minutes from SummaryMinutes and shares from Share, so their figures agree.
constexpr int kMaxLabel = 24;
constexpr int kShareWidth = 6;  // "100.0%"
constexpr const char* kBold = "\x1b[1m";
constexpr const char* kPlain = "\x1b[0m";
// Distinct colours for the values of key 1, in turn.
constexpr const char* kKeyColours[] = {"\x1b[36m", "\x1b[33m", "\x1b[32m", "\x1b[35m", "\x1b[34m", "\x1b[31m",
                                       "\x1b[96m", "\x1b[93m", "\x1b[92m", "\x1b[95m", "\x1b[94m", "\x1b[91m"};

std::string HoursMinutes(long ticks) {
  const long m = SummaryMinutes(ticks);
  char buf[32];
  if (m < 0) {
    std::snprintf(buf, sizeof buf, "%ld:%02ld", m / 60, m % 60);
    return buf;
  }
  // The limit keeps three bytes free for the colon and the two minute digits written below; 605
  // minutes give "10:05".
  char* end = std::to_chars(buf, buf + sizeof buf - 3, m / 60).ptr;
  *end++ = ':';
  *end++ = static_cast<char>('0' + m % 60 / 10);
  *end++ = static_cast<char>('0' + m % 10);
  return std::string(buf, end);
}

// Rounds to one decimal by way of tenths of a percent: 1 of 3 is 333.3, then 333, then 33.3. Each
// share is rounded alone, so three equal thirds add up to 99.9. A total of zero gives 0 rather
// than a division by it.
double Share(long ticks, long total) {
  return total > 0 ? std::round(1000.0 * static_cast<double>(ticks) / static_cast<double>(total)) / 10.0 : 0.0;
}

std::string ShareText(long ticks, long total) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f%%", Share(ticks, total));
  return buf;
}

std::string Money(const State& st, double x) { return Trim(MoneyText(st.sb, x)); }

// Width is in bytes, so the text must still be in the code page. Text that is too long comes back
// whole; cutting is the caller's task.
std::string Pad(std::string s, size_t width, bool right) {
  if (s.size() >= width) return s;
  return right ? std::string(width - s.size(), ' ') + s : s + std::string(width - s.size(), ' ');
}

// The columns every line shares.
struct Columns {
  size_t label = 5, time = 4, amount = 0;
  int bar = 0;
};

// Starts from 0, so an empty list gives 0, which SummaryBar answers with no bar.
long Most(const std::vector<SummaryLine>& lines) {
  long most = 0;
  for (const SummaryLine& l : lines) most = std::max(most, l.ticks);
  return most;
}

void AppendNumber(std::string& out, double v) {
  // JSON has no notation for infinity or NaN.
  if (!std::isfinite(v)) v = 0;
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void AppendJsonText(std::string& out, const std::string& cp437) {
  out += '"';
  for (char c : Cp437TextToUtf8(cp437)) {
    // Without the unsigned type, UTF-8 bytes from 0x80 up could be negative, pass the test for
    // below 32 and be escaped as controls.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 32) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
}

double Cents(double x) { return std::round(x * 100.0) / 100.0; }

// With billing off the field stays but is null, so a reader can tell it from an amount of 0.
void AppendBilled(std::string& out, const Summary& s, const SummaryLine& l) {
  out += ", \"billed\": ";
  if (s.billing) AppendNumber(out, Cents(l.billed));
  else out += "null";
}

const char* PeriodName(SummaryPeriod p) {
  return p == SummaryPeriod::kDay ? "day" : p == SummaryPeriod::kMonth ? "month" : "week";
}

}  // namespace

std::string SummaryBar(long ticks, long most, int width) {
  if (ticks <= 0 || most <= 0 || width <= 0) return std::string();
  // Eighths of a block, rounded half up.
  const long long eighths = (2LL * ticks * width * 8 + most) / (2LL * most);
  std::string bar;
  bar.reserve(static_cast<size_t>(eighths / 8 + 1) * 3);
  for (long long k = 0; k < eighths / 8; ++k) bar.append("\xe2\x96\x88", 3);  // U+2588 in UTF-8
  // The partial blocks run downwards from U+258F (one eighth) to U+2589 (seven eighths), so a
  // remainder of 3 gives U+258D.
  if (eighths % 8) AppendUtf8(bar, static_cast<char32_t>(0x2590 - eighths % 8));
  return bar;
}

std::vector<std::string> SummaryText(const State& st, const Summary& s, const SummaryLook& look) {
  Columns c;
  auto widen = [&](const SummaryLine& l) {
    // The cap holds the column at 24 at most; longer labels are cut to it when the line is
    // written.
    c.label = std::max(c.label, std::min<size_t>(l.label.size(), kMaxLabel));
    c.time = std::max(c.time, HoursMinutes(l.ticks).size());
    if (s.billing) c.amount = std::max(c.amount, Money(st, l.billed).size());
  };
  for (const SummaryLine& l : s.rows) widen(l);
  for (const SummaryLine& l : s.keys) widen(l);
  widen(s.total);
  // label, 2, time and its mark, 2, share, 2, bar [, 2, amount]
  const int fixed = static_cast<int>(c.label + c.time + 1 + kShareWidth) + 6 +
                    (s.billing ? static_cast<int>(c.amount) + 2 : 0);
  // With the smallest columns and no billing, fixed is 5 + 4 + 1 + 6 + 6 = 22, so a width of 80
  // leaves 58 cells. A width too small for the columns gives 0 and no bars.
  c.bar = std::max(0, look.width - fixed);

  auto line = [&](const SummaryLine& l, const std::string& share, long most, const char* colour) {
    std::string label = l.label.substr(0, c.label);
    std::string out;
    const bool styled = look.colour && colour;
    if (styled) out += colour;
    out += Cp437TextToUtf8(Pad(label, c.label, false));
    out += "  " + Pad(HoursMinutes(l.ticks), c.time, true) + (l.running ? "*" : " ");
    out += "  " + Pad(share, kShareWidth, true) + "  ";
    const std::string bar = most > 0 ? SummaryBar(l.ticks, most, c.bar) : std::string();
    out += bar;
    if (s.billing) {
      // The bar's cells are counted in characters, not bytes.
      size_t cells = 0;
      // Counts the bytes that start a character: UTF-8 continuation bytes have the form 10xxxxxx,
      // so a three-byte block counts once.
      for (unsigned char b : bar) cells += (b & 0xC0) != 0x80;
      // Fills the unused bar cells, all of them on the total line, so that the amounts line up.
      out += std::string(static_cast<size_t>(c.bar) - std::min(cells, static_cast<size_t>(c.bar)), ' ');
      // The amount is padded in the code page (one byte a character), then
      // written as UTF-8 like the label: a symbol such as "£" is a letter.
      if (l.ticks > 0 || l.billed != 0) out += "  " + Cp437TextToUtf8(Pad(Money(st, l.billed), c.amount, true));
    }
    if (styled) out += kPlain;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  };

  std::vector<std::string> out;
  std::string heading = "Summary ";
  if (s.period == SummaryPeriod::kDay) heading += s.days.empty() ? s.from : s.days.front().label;
  else heading += s.from + " to " + s.to;
  out.push_back(heading);
  out.push_back(std::string());
  // Rows and keys are scaled to their own longest entry, so bars compare only within one block.
  const long rowMost = Most(s.rows);
  for (const SummaryLine& l : s.rows) out.push_back(line(l, std::string(), rowMost, l.today ? kBold : nullptr));
  if (s.rows.empty()) out.push_back("No records.");
  out.push_back(std::string());
  const long keyMost = Most(s.keys);
  for (size_t i = 0; i < s.keys.size(); ++i)
    out.push_back(line(s.keys[i], ShareText(s.keys[i].ticks, s.total.ticks), keyMost,
                       kKeyColours[i % std::size(kKeyColours)]));
  // The 0 for most leaves the total without a bar.
  out.push_back(line(s.total, s.total.ticks > 0 ? ShareText(s.total.ticks, s.total.ticks) : std::string(), 0,
                     kBold));
  if (s.running > 0)
    out.push_back("* " + std::string(s.running == 1 ? "a running record, counted" : "running records, counted") +
                  " up to now (" + s.now + ")");
  return out;
}

std::string SummaryJson(const State& st, const Summary& s) {
  (void)st;
  std::string out = "{\"period\": \"";
  out += PeriodName(s.period);
  out += "\", \"from\": \"" + s.from + "\", \"to\": \"" + s.to + "\",\n \"days\": [";
  // Writes the closing brace of an object that the caller has opened, so it must come last in each
  // entry.
  auto figures = [&](const SummaryLine& l) {
    out += "\"minutes\": ";
    AppendNumber(out, static_cast<double>(SummaryMinutes(l.ticks)));
    AppendBilled(out, s, l);
    out += ", \"running\": ";
    out += l.running ? "true" : "false";
    out += "}";
  };
  for (size_t i = 0; i < s.days.size(); ++i) {
    out += i ? ",\n  {" : "\n  {";
    out += "\"date\": \"" + s.days[i].date + "\", ";
    figures(s.days[i]);
  }
  out += "]";
  // The "weeks" member is left out entirely for other periods, not written as an empty list.
  if (s.period == SummaryPeriod::kMonth) {
    out += ",\n \"weeks\": [";
    for (size_t i = 0; i < s.weeks.size(); ++i) {
      out += i ? ",\n  {" : "\n  {";
      out += "\"week\": \"" + s.weeks[i].date + "\", ";
      figures(s.weeks[i]);
    }
    out += "]";
  }
  out += ",\n \"keys\": [";
  for (size_t i = 0; i < s.keys.size(); ++i) {
    out += i ? ",\n  {" : "\n  {";
    out += "\"key1\": ";
    AppendJsonText(out, s.keys[i].date);
    out += ", \"share\": ";
    AppendNumber(out, Share(s.keys[i].ticks, s.total.ticks));
    out += ", ";
    figures(s.keys[i]);
  }
  out += "],\n \"total\": {";
  // This closes only the "total" object; the outer one stays open for the count of running
  // records.
  figures(s.total);
  out += ",\n \"running\": ";
  AppendNumber(out, s.running);
  out += "}\n";
  return out;
}

}  // namespace ks
