// The kit every screen draws with: the function-key bar and its letter
// strings, centred printing, the help area and the refused-key answer, the
// error message, the store display, the routine trace, the traced
// formatters, the screen saver and the timed end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/basics.h"
#include "store/formats.h"
#include "store/guarded.h"
#include "store/help_numbers.h"

namespace ks {

struct State;
struct Platform;
struct SettingsBlock;

// --- The routine trace, the tone and the waits ---
// The "/D" trace: shows the tag on row 21 and waits for a key.
void RoutineTag(State& st, Platform& pf, std::string_view tag);
// 1800 Hz for 3 ticks when "Warning sounds" is "y".
void WarningBeep(State& st, Platform& pf);
// Waits the given seconds, counted as changes of the clock's last seconds digit.
void WaitSeconds(Platform& pf, int seconds);

// --- Traced formatters ---
// FormatTicks and FormatNumber with the routine trace ("n2t" with the value
// and the code; "s#" at entry and "S#" at exit) and, for a clamped width,
// the 1800 Hz tone.
std::string FormatTicks(State& st, Platform& pf, double value, uint8_t code, double unit,
                        int width, bool plain);
std::string FormatNumber(State& st, Platform& pf, double x, int q, int r, uint8_t delimiter,
                         bool keepZero, uint8_t decimal, std::string_view currency);
// The six columns of the expense field for a value, as the data screen and
// the report show it.
std::string ExpenseText(State& st, Platform& pf, float value);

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
// A bar over the data screen (its own, or with a help message shown): the
// letters, F6 while the current record runs, and the F7 safety as it stands.
std::string DataBarLetters(const State& st, std::string_view letters, bool running);
void CenterPrint(State& st, Platform& pf, int row, std::string_view text);
// Prints a text on the status line (nothing when quiet).
void StatusLine(State& st, Platform& pf, const std::string& text);
void ScreenSaver(State& st, Platform& pf, uint8_t code);
// The screen saver's clock text for a "hh:mm:ss" time: 8 characters on the
// 12-hour clock with " am" or " pm" (" 9:05 am", "12:15 am").
std::string SaverTimeText(std::string_view hhmmss);
// Sets the screen colour from a colour byte (fg = b div 8, bg = b mod 8).
void SetColorByte(Platform& pf, uint8_t b);

// Waits the seconds and ends the program: gives the data lock back and
// hands the end up to RunProgram (it never returns). A timed end (seconds
// > 0) other than after the usage text is a fatal end: exit status 1;
// otherwise the status is st.exitStatus.
[[noreturn]] void PauseAndEnd(State& st, Platform& pf, int seconds);

// --- The help area and the error message ---
// Shows the three lines of the help file from record first + 1 on the help
// area (rows 22 to 24).
void ShowHelpLines(State& st, Platform& pf, long first);
// Shows help message n (n > 0) on the help area and notes it as the one
// shown (the message selected before is cleared).
void ShowHelpMessage(State& st, Platform& pf, int n);
// Shows the help message for the error, its number at row 24 column 77, and
// sets error back to 0.
void ShowErrorMessage(State& st, Platform& pf, int& error);
// The line naming a failed file or device and the system's text for the
// failure ("name: text"), width columns; a long name loses its start.
std::string FailureLine(const std::string& name, const std::string& text, size_t width);
// Fills st.storeEvents with the screen's: the store's texts on the status
// line, the sort and load progress, the routine trace, and for a failed
// store the error message and the end.
void ShowStoreWork(State& st);
// Attribute bit 7 means blink.
void EnableBlink(Platform& pf);
// F1: the selected help message, or the manual when none is selected.
void ShowHelp(State& st, Platform& pf);
// Selects help message n and shows it at once.
void ShowHelpNow(State& st, Platform& pf, int n);
// The answer to a key that means nothing here: its help message and the tone.
void InvalidKey(State& st, Platform& pf);
// A typed character that is none of the data file's letters (its UTF-8):
// the help area names it, with the tone.
void RefusedCharacter(State& st, Platform& pf, const std::string& utf8);
// InvalidKey, or the note above for such a character's key.
void RefuseKey(State& st, Platform& pf, const std::string& key);
// The help-area tidy-up run by the store step: clears a shown message or
// shows a pending one.
void HelpTidy(State& st, Platform& pf);

}  // namespace ks
