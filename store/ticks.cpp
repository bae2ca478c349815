// Text forms of a 20-second time count: clock time, hours and minutes,
// units, decimal hours and decimal day.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "store/option_lists.h"
#include "store/store.h"
#include "store/formats.h"

namespace ks {

namespace {

// The value's text as the trace shows it: numtext for a whole number, else
// up to seven significant digits after the sign place.
std::string ValueText(double v) {
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return NumText(static_cast<long>(v));
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%.7g", v < 0 ? "" : " ", v);
  return buf;
}

// Both forms of FormatTicks; with hooks the trace tag is handed to them and
// the numbers are formatted by them.
std::string FormatTicksCore(const SettingsBlock& sb, double value, uint8_t code, double unit,
                            int width, bool plain, const TicksHooks* hooks) {
  if (hooks && hooks->tag) hooks->tag("n2t" + ValueText(value) + static_cast<char>(code));
  auto number = [&](double x, int q, int r, uint8_t delimiter, uint8_t decimal) {
    return hooks && hooks->number ? hooks->number(x, q, r, delimiter, decimal)
                                  : FormatNumber(x, q, r, delimiter, true, decimal, "");
  };
  uint8_t dec = plain ? '.' : GetByte(sb, pos::kDecimalChar);
  uint8_t delim = plain ? 0 : GetByte(sb, pos::kThousandsDelimiter);
  double t = std::isnan(value) ? 0 : RoundHalfEven(value);
  if (t < 0) t = 0;
  if (t > 1e15) t = 1e15;
  long ticks = static_cast<long>(t);
  long hours = ticks / 180;
  long rest = ticks - 180 * hours;
  long minutes = rest / 3;

  char built[64];
  int len = 0;
  std::string text;
  bool isBuilt = true;
  auto hoursAndMinutes = [&](long h) {
    len = PutNumText(built, h);
    built[len++] = ':';
    char two[24];
    int n = PutNumText(two, minutes);
    built[len++] = two[n - 2];
    built[len++] = two[n - 1];
  };
  if (code == entry::kClock12) {
    if (hours > 24) {
      len = 5;
      for (int i = 0; i < 5; ++i) built[i] = '*';
      isBuilt = false;
    } else {
      long h = hours > 12 ? hours - 12 : hours;
      hoursAndMinutes(h < 1 ? 12 : h);
    }
  } else if (code == entry::kDecimalDay) {
    text = number(t / kTicksPerDay, 1, 3, delim, dec);
    isBuilt = false;
  } else if (code == entry::kUnits) {
    // Without a unit the value goes to the formatter as it came.
    double raw = std::isfinite(value) && value > 0 ? std::min(value, 1e15) : t;
    text = number(unit > 0 ? t / unit : raw, 5, 0, delim, dec);
    isBuilt = false;
  } else if (code == entry::kDecimalHours) {
    long hundredths = static_cast<long>(RoundHalfEven(rest * 100.0 / 180));
    len = PutNumText(built, hours);
    built[len++] = static_cast<char>(dec);
    char two[24];
    int n = PutNumText(two, hundredths);
    built[len++] = two[n - 2];
    built[len++] = two[n - 1];
  } else {
    hoursAndMinutes(hours);
  }
  if (text.empty()) {
    if (isBuilt && len >= 2 && built[len - 2] == ' ') built[len - 2] = '0';
    text.assign(built, static_cast<size_t>(len));
  }

  size_t lead = text.find_first_not_of(' ');
  std::string_view trimmed(text);
  trimmed.remove_prefix(lead == std::string::npos ? text.size() : lead);
  if (width <= 0) return std::string();
  size_t w = static_cast<size_t>(width);
  if (trimmed.size() >= w) return std::string(trimmed.substr(0, w));
  std::string out(w - trimmed.size(), ' ');
  out.append(trimmed);
  return out;
}

}  // namespace

std::string FormatTicks(const SettingsBlock& sb, double value, uint8_t code, double unit,
                        int width, bool plain) {
  return FormatTicksCore(sb, value, code, unit, width, plain, nullptr);
}

std::string FormatTicks(const SettingsBlock& sb, double value, uint8_t code, double unit,
                        int width, bool plain, const TicksHooks& hooks) {
  return FormatTicksCore(sb, value, code, unit, width, plain, &hooks);
}

}  // namespace ks
