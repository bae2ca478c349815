// Shared utilities: date, time and number formatting and parsing, the
// function-key bar, centred printing, the routine trace and the screen saver.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ks {

struct State;
struct Platform;
struct SettingsBlock;

// numtext(n): the integer in decimal, a blank before it when not negative.
std::string NumText(long n);
// numtext(n) written into out (room for 21 characters); returns its length.
int PutNumText(char* out, long n);
// The numeric value at the start of a text, read the way the PC's VAL does:
// blanks are skipped anywhere, an optional sign, digits and one point; it
// stops at the first other character and is 0 when there is no number.
double TextValue(std::string_view text);
// Rounding to a whole number, half to even.
double RoundHalfEven(double v);

// --- Dates, times, numbers ---
int ParseDate(std::string_view text, uint8_t code);          // DayNumber or -1
std::string FormatDate(int n, uint8_t code, bool longForm);
int ParseTime(std::string_view text);                          // Ticks or -1
// The DayNumber of the calendar day before day n.
int PreviousDay(int n);
// Uses the decimal character and thousands delimiter of sb unless plain.
std::string FormatTicks(const SettingsBlock& sb, double value, uint8_t code, double unit,
                        int width, bool plain);
// The general number formatter. *clamped is set when q or r had to be
// clamped (the caller sounds the tone).
std::string FormatNumber(double x, int q, int r, uint8_t delimiter, bool keepZero,
                         uint8_t decimal, std::string_view currency, bool* clamped = nullptr);
// The same two with the routine trace ("n2t" with the value and the code;
// "s#" at entry and "S#" at exit) and, for a clamped width, the 1800 Hz tone.
std::string FormatTicks(State& st, Platform& pf, double value, uint8_t code, double unit,
                        int width, bool plain);
std::string FormatNumber(State& st, Platform& pf, double x, int q, int r, uint8_t delimiter,
                         bool keepZero, uint8_t decimal, std::string_view currency);
float ParseNumber(std::string_view text, uint8_t decimal);

// --- Screen helpers ---
void FunctionKeyBar(State& st, Platform& pf, std::string_view letters, uint8_t colour);
// The data screen's bar letters as the F7 safety stands: while it is armed
// F7's caption offers the delete and the purge ("S" for "7") and F8's goes.
std::string SafetyBarLetters(const State& st, std::string_view letters);
void CenterPrint(State& st, Platform& pf, int row, std::string_view text);
void RoutineTag(State& st, Platform& pf, std::string_view tag);
void ScreenSaver(State& st, Platform& pf, uint8_t code);
// The screen saver's clock text for a "hh:mm:ss" time: 8 characters on the
// 12-hour clock with " am" or " pm" (" 9:05 am", "12:15 am").
std::string SaverTimeText(std::string_view hhmmss);
// 1800 Hz for 3 ticks when "Warning sounds" is "y".
void WarningBeep(State& st, Platform& pf);
// Sets the screen colour from a colour byte (fg = b div 8, bg = b mod 8).
void SetColorByte(Platform& pf, uint8_t b);
// Waits the given seconds, counted as changes of the clock's last seconds digit.
void WaitSeconds(Platform& pf, int seconds);

}  // namespace ks
