// Dates, times and numbers to and from their text forms, and today and now
// from the clock: pure functions of their arguments (the clock aside).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "store/basics.h"
#include "store/store_context.h"

namespace ks {

struct SettingsBlock;

// numtext(n): the integer in decimal, a blank before it when not negative.
std::string NumText(long n);
// numtext(n) written into out (room for 21 characters); returns its length.
int PutNumText(char* out, long n);
// The numeric value at the start of a text, read the way the PC's VAL does:
// blanks are skipped anywhere, an optional sign, digits and one point; it
// stops at the first other character and is 0 when there is no number.
double TextValue(std::string_view text);

// --- Dates, times, numbers ---
int ParseDate(std::string_view text, uint8_t code);          // DayNumber or -1
std::string FormatDate(int n, uint8_t code, bool longForm);
int ParseTime(std::string_view text);                          // Ticks or -1
// The DayNumber of the calendar day before day n.
int PreviousDay(int n);
// Uses the decimal character and thousands delimiter of sb unless plain.
std::string FormatTicks(const SettingsBlock& sb, double value, uint8_t code, double unit,
                        int width, bool plain);
// The steps of one FormatTicks as a caller may watch them: tag gets the
// routine-trace tag of the call, number formats each number it needs (in
// the order the formatter needs them).
struct TicksHooks {
  std::function<void(const std::string&)> tag;
  std::function<std::string(double x, int q, int r, uint8_t delimiter, uint8_t decimal)> number;
};
std::string FormatTicks(const SettingsBlock& sb, double value, uint8_t code, double unit,
                        int width, bool plain, const TicksHooks& hooks);
// The general number formatter. *clamped is set when q or r had to be
// clamped (the caller sounds the tone).
std::string FormatNumber(double x, int q, int r, uint8_t delimiter, bool keepZero,
                         uint8_t decimal, std::string_view currency, bool* clamped = nullptr);
// How many of the widths q and r FormatNumber holds to its limits.
int ClampedWidths(int q, int r);
float ParseNumber(std::string_view text, uint8_t decimal);

// --- Today and now, from the clock ---
// Today's DayNumber (whatever the year), the calendar day before it, and
// the time of day in Ticks, read from the context's clock.
int TodayNumber(const StoreContext& sc);
int YesterdayNumber(const StoreContext& sc);
int NowTicks(const StoreContext& sc);
// Today as a date field holds it: its DayNumber, -1 outside 1980..2050.
int SystemDay(const StoreContext& sc);
inline int SystemTicks(const StoreContext& sc) { return NowTicks(sc); }

}  // namespace ks
