// The value lists of the settings: each list's entries (label and stored
// code) by its list id, and the steps over a list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ks {

struct State;

// The list ids.
namespace listid {
inline constexpr char kDelimiter = ',';        // "Thousands delimiter"
inline constexpr char kExpenseDecimals = '2';  // "Expense decimal pos"
inline constexpr char kBilling = 'b';          // billing: none, constant, by key
inline constexpr char kKeyFields = 'B';        // the text fields by their column headings
inline constexpr char kClockType = 'c';        // "Clock type"
inline constexpr char kShortDate = 'D';        // "Short date format"
inline constexpr char kLongDate = 'e';         // long and export date formats
inline constexpr char kExportFormat = 'f';     // the export file format
inline constexpr char kPhoneLine = 'h';        // "Phone line"
inline constexpr char kInterruptMark = 'i';    // "Show interrupt by"
inline constexpr char kHoldDownKeys = 'k';     // "Hold down key(s)"
inline constexpr char kYesNo = 'n';            // yes or no
inline constexpr char kWelcome = 'o';          // "Welcome screen": auto, on, off
inline constexpr char kPrinter = 'p';          // "Printer"
inline constexpr char kReportType = 'r';       // "Report type"
inline constexpr char kRepeatingKeys = 'R';    // "Repeating keys"
inline constexpr char kGrouping = 's';         // "Total" and "Subtotal": chronological or a key field
inline constexpr char kSaverDisplay = 'S';     // "Screen save display"
inline constexpr char kPartialUnits = 't';     // "Partial units"
inline constexpr char kTotalTime = 'u';        // "Total time format"
inline constexpr char kElapsedTime = 'x';      // hours and minutes or decimal day
inline constexpr char kCurrencyPlace = 'y';    // "Currency Symbol Loc"
}  // namespace listid

// The stored codes of the entries the program tests for, by list.
namespace entry {
inline constexpr uint8_t kYes = 'y';                  // kYesNo
inline constexpr uint8_t kNo = 'n';
inline constexpr uint8_t kBillingNone = 0;            // kBilling
inline constexpr uint8_t kBillingConstant = 'c';
inline constexpr uint8_t kBillingKey = 'k';
inline constexpr uint8_t kExpenseNoDecimals = '9';    // kExpenseDecimals
inline constexpr uint8_t kExpenseOneDecimal = '7';
inline constexpr uint8_t kExpenseTwoDecimals = '6';
inline constexpr uint8_t kClock24 = 24;               // kClockType
inline constexpr uint8_t kClock12 = 12;
inline constexpr uint8_t kHoursMinutes = 24;          // kTotalTime, kElapsedTime
inline constexpr uint8_t kUnits = 'u';
inline constexpr uint8_t kDecimalHours = 'h';
inline constexpr uint8_t kDecimalDay = 'd';
inline constexpr uint8_t kCommaDelimited = 'c';       // kExportFormat
inline constexpr uint8_t kFixedLength = 'f';
inline constexpr uint8_t kTabDelimited = 't';
inline constexpr uint8_t kTrailing = 't';             // kCurrencyPlace
inline constexpr uint8_t kLeading = 'l';
inline constexpr uint8_t kDetailAndSummary = 0;       // kReportType
inline constexpr uint8_t kSummaryOnly = 1;
inline constexpr uint8_t kDetailOnly = 2;
inline constexpr uint8_t kRound = 'r';               // kPartialUnits
inline constexpr uint8_t kTruncate = 't';
inline constexpr uint8_t kAppend = 'a';
inline constexpr uint8_t kRepeatBlank = 'b';          // kRepeatingKeys
inline constexpr uint8_t kRepeatDots = 'd';
inline constexpr uint8_t kRepeatShown = 'a';
inline constexpr uint8_t kSaverTime = 't';            // kSaverDisplay
inline constexpr uint8_t kSaverBlank = 'b';
inline constexpr uint8_t kWelcomeAuto = 0;            // kWelcome
inline constexpr uint8_t kWelcomeOn = 'n';
inline constexpr uint8_t kWelcomeOff = 'f';
inline constexpr uint8_t kComma = ',';                // kDelimiter
inline constexpr uint8_t kSpace = ' ';
inline constexpr uint8_t kPeriod = '.';
inline constexpr uint8_t kInterruptBlink = 'b';       // kInterruptMark
inline constexpr uint8_t kInterruptDash = '-';
inline constexpr uint8_t kInterruptBlank = ' ';
inline constexpr uint8_t kInterruptNone = 'n';
// kShortDate, and kLongDate with two more: day and month in the order and
// with the separator the name gives, the year after them in the long form.
inline constexpr uint8_t kDateDayMonthName = '0';     // 05Mar(94)
inline constexpr uint8_t kDateMonthDaySlash = '1';
inline constexpr uint8_t kDateDayMonthSlash = '2';
inline constexpr uint8_t kDateMonthDaySpace = '3';
inline constexpr uint8_t kDateDayMonthSpace = '4';
inline constexpr uint8_t kDateMonthDayDash = '5';
inline constexpr uint8_t kDateDayMonthDash = '6';
inline constexpr uint8_t kDateInteger = 'i';          // the day's serial number
inline constexpr uint8_t kDateYearFirst = 'y';        // yymmdd
// The "Export date format" of a new file: no entry of kLongDate, so the
// screen shows it as the list's first entry and the export writes it as
// the numbered forms do.
inline constexpr uint8_t kDateNewExport = '7';
}  // namespace entry

struct ListEntry {
  std::string label;
  uint8_t code;
};

// The list with a list id. kKeyFields and kGrouping are built from the
// column headings and the key-field lengths; kPrinter names the report
// file after st.baseName. An unknown id gives an empty list.
std::vector<ListEntry> OptionList(const State& st, char list);
// List kPrinter: the printer entries, the report file named after baseName.
std::vector<ListEntry> PrinterEntries(const std::string& baseName);
// The column headings label of text field k (1..4) as lists kKeyFields
// and kGrouping take it.
std::string KeyFieldLabel(const State& st, int k);
// The entry whose code is value, searched from the last entry down; 0 when
// none matches.
int FindEntry(const std::vector<ListEntry>& list, uint8_t value);
// Right / Left on entry index i of n entries, wrapping both ways.
int NextEntry(int i, int n);
int PreviousEntry(int i, int n);

}  // namespace ks
