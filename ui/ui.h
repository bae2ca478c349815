// Shared utilities: date, time and number formatting and parsing, the
// function-key bar, centred printing, the routine trace and the screen saver.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/basics.h"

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
// The letter strings of the function-key bars.
inline constexpr const char* kDataBarLetters = "12Q457890nsewudHEIDT";   // the data screen
inline constexpr const char* kArmedBarLetters = "12Q45S90nsewudHEIDT";   // the same, F7 armed
inline constexpr const char* kHelpBarLetters = "12Q45790nsewudHEIDT";    // a help message shown
inline constexpr const char* kManualBarLetters = "MnsudfpHE9";           // the manual viewer
inline constexpr const char* kWelcomeBarLetters = "MnsudHE";             // the welcome pages
void FunctionKeyBar(State& st, Platform& pf, std::string_view letters, uint8_t colour);
// The data screen's bar letters as the F7 safety stands: while it is armed
// F7's caption offers the delete and the purge ("S" for "7") and F8's goes.
std::string SafetyBarLetters(const State& st, std::string_view letters);
void CenterPrint(State& st, Platform& pf, int row, std::string_view text);
// Prints a text on the status line (nothing when quiet).
void StatusLine(State& st, Platform& pf, const std::string& text);
void RoutineTag(State& st, Platform& pf, std::string_view tag);
void ScreenSaver(State& st, Platform& pf, uint8_t code);
// The screen saver's clock text for a "hh:mm:ss" time: 8 characters on the
// 12-hour clock with " am" or " pm" (" 9:05 am", "12:15 am").
std::string SaverTimeText(std::string_view hhmmss);
// 1800 Hz for 3 ticks when "Warning sounds" is "y".
void WarningBeep(State& st, Platform& pf);
// Sets the screen colour from a colour byte (fg = b div 8, bg = b mod 8).
void SetColorByte(Platform& pf, uint8_t b);
// --- Today and now, from the clock ---
// Today's DayNumber (whatever the year), the calendar day before it, and
// the time of day in Ticks.
int TodayNumber(Platform& pf);
int YesterdayNumber(Platform& pf);
int NowTicks(Platform& pf);
// Today as a date field holds it: its DayNumber, -1 outside 1980..2050.
int SystemDay(Platform& pf);
inline int SystemTicks(Platform& pf) { return NowTicks(pf); }

// Waits the seconds and ends the program: gives the data lock back and
// hands the end up to RunProgram (it never returns). A timed end (seconds
// > 0) other than after the usage text is a fatal end: exit status 1;
// otherwise the status is st.exitStatus.
[[noreturn]] void PauseAndEnd(State& st, Platform& pf, int seconds);
// Waits the given seconds, counted as changes of the clock's last seconds digit.
void WaitSeconds(Platform& pf, int seconds);

}  // namespace ks
