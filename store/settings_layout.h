// Where every setting lives in the SettingsBlock: header string h, character
// position p (1-based), and the settings table: what each setting is, its
// list or range, the value a new file gets, its option row's label and help,
// and the option screen that shows it with its row there.
// This is the one place that knows the positions; every other file names a
// setting by its constant here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "store/help_numbers.h"
#include "store/option_lists.h"

namespace ks {

struct SPos {
  int h;
  int p;
};

namespace pos {
// Header string 1: main settings and screen state.
inline constexpr SPos kCurrentField{1, 1};
inline constexpr SPos kInsertMode{1, 2};        // NUL insert, 4 overwrite (cursor scan start)
inline constexpr SPos kRecordState{1, 3};       // "e" "o" "c" " "
inline constexpr SPos kReserved4{1, 4};
inline constexpr SPos kKey1Width{1, 5};
inline constexpr SPos kKey1SepCol{1, 6};
inline constexpr SPos kKey2Width{1, 7};
inline constexpr SPos kKey2SepCol{1, 8};
inline constexpr SPos kKey3Width{1, 9};
inline constexpr SPos kKey3SepCol{1, 10};
inline constexpr SPos kChanged{1, 12};          // " " clean, "s" or CHR(129) store needed
inline constexpr SPos kRelease{1, 13};          // 3 bytes "92a"; 13-14 two-digit year
inline constexpr SPos kReportType{1, 16};
inline constexpr SPos kCurrentIndex{1, 17};     // word
inline constexpr SPos kRecordLength{1, 19};     // L
inline constexpr SPos kCursorRow{1, 20};
inline constexpr SPos kCursorCol{1, 21};
inline constexpr SPos kFirstListRow{1, 22};
inline constexpr SPos kLastListRow{1, 23};
inline constexpr SPos kTopIndex{1, 24};         // word
inline constexpr SPos kRedraw{1, 26};           // "r" full redraw wanted
inline constexpr SPos kColors{1, 27};           // fg * 8 + bg
inline constexpr SPos kF7Safety{1, 28};         // "s" on, "d" armed
inline constexpr SPos kHelpNumber{1, 29};
inline constexpr SPos kEditedField{1, 30};
inline constexpr SPos kRecordCount5{1, 31};     // "Record count" / 5
inline constexpr SPos kTotalTimeFormat{1, 32};
inline constexpr SPos kTimeUnit{1, 33};
inline constexpr SPos kMinimumUnits{1, 34};
inline constexpr SPos kPartialUnits{1, 35};
inline constexpr SPos kEmptySlots5{1, 36};
inline constexpr SPos kReserved37{1, 37};
inline constexpr SPos kReserved38{1, 38};
inline constexpr SPos kReserved39{1, 39};
inline constexpr SPos kHelpState{1, 40};        // "s" showing, "h" pending, " " clear
inline constexpr SPos kReportTotal{1, 41};
inline constexpr SPos kVideoMode{1, 42};
inline constexpr SPos kHelpBase{1, 43};         // pair
inline constexpr SPos kManualBase{1, 45};       // pair
inline constexpr SPos kStartCount{1, 47};
inline constexpr SPos kWelcomeBase{1, 51};      // pair
inline constexpr SPos kManualPosition{1, 53};   // pair
inline constexpr SPos kSavedHelpNumber{1, 55};
inline constexpr SPos kReportSubtotal{1, 56};
inline constexpr SPos kSortField1{1, 57};
inline constexpr SPos kSortField2{1, 58};
inline constexpr SPos kClockType{1, 61};        // CHR(24) or CHR(12)
inline constexpr SPos kPrinter{1, 62};
inline constexpr SPos kScreenCode{1, 63};       // "M" "P" "E" "O" "A" "C" "D" "T"
inline constexpr SPos kUserWidth{1, 64};
inline constexpr SPos kUserSepCol{1, 65};
inline constexpr SPos kKey1SepChar{1, 66};
inline constexpr SPos kKey2SepChar{1, 67};
inline constexpr SPos kKey3SepChar{1, 68};
inline constexpr SPos kUserSepChar{1, 69};
inline constexpr SPos kPreviousIndex{1, 70};    // word
inline constexpr SPos kReserved72{1, 72};
inline constexpr SPos kExportDateFormat{1, 73};
inline constexpr SPos kExportTimeOfDay{1, 74};
inline constexpr SPos kExportFileFormat{1, 75};
inline constexpr SPos kDecimalChar{1, 76};
inline constexpr SPos kQuickStartBase{1, 77};   // pair
inline constexpr SPos kHeaderCount{1, 79};      // H

// Header strings 3 to 6.
inline constexpr int kLowBoundsString = 3;
inline constexpr int kHighBoundsString = 4;
inline constexpr SPos kExportBeginDate{3, 60};  // pair
inline constexpr SPos kExportEndDate{4, 60};    // pair
inline constexpr int kHeadingsString = 5;
inline constexpr SPos kIndividualName{6, 1};    // 20 characters
inline constexpr SPos kExportFileName{6, 21};   // to 6:79

// Header string 8: further settings.
inline constexpr SPos kPhoneLine{8, 1};
inline constexpr SPos kHoldDownKeys{8, 2};
inline constexpr SPos kPressKey{8, 3};
inline constexpr SPos kShortDateFormat{8, 4};
inline constexpr SPos kPurgeExported{8, 5};
inline constexpr SPos kWarningSounds{8, 6};
inline constexpr SPos kShowInterruptBy{8, 7};
inline constexpr SPos kExportElapsed{8, 8};
inline constexpr SPos kWelcomeScreen{8, 9};
inline constexpr SPos kOpenRecOnBoot{8, 10};
inline constexpr SPos kScreenSaverDelay{8, 11};
inline constexpr SPos kReportTotalTime{8, 13};
inline constexpr SPos kReportTimeOfDay{8, 14};
inline constexpr SPos kReportShortDate{8, 15};
inline constexpr SPos kExpenseDecimalPos{8, 16};
inline constexpr SPos kBootPopDown{8, 17};
inline constexpr SPos kPopUpOpenRec{8, 18};
inline constexpr SPos kTimeOutPopUp{8, 19};
inline constexpr SPos kThousandsDelimiter{8, 20};
inline constexpr SPos kCurrencySymbol{8, 21};   // 3 characters
inline constexpr SPos kCurrencyLoc{8, 24};
inline constexpr SPos kLongDateFormat{8, 25};
inline constexpr SPos kScreenSaveDisplay{8, 26};
inline constexpr SPos kSampleBase{8, 27};       // pair
inline constexpr SPos kRepeatingKeys{8, 29};
inline constexpr SPos kBillingRate{8, 30};
inline constexpr SPos kBillingConstant{8, 31};  // single
}  // namespace pos

// Fixed values of the layout.
inline constexpr int kHeaderRecords = 8;   // H
inline constexpr int kRecordLen = 62;      // L
inline constexpr int kFileRecLen = 80;     // a header or slot record in the file
inline constexpr int kLastTextPos = 50;    // the text fields share positions 1..50
// The most record slots: "Record count" is stored as count / 5 in one byte,
// so 255 x 5 is the largest count the file can name. Loading, the stepper,
// the store and the resident image all stop here.
inline constexpr int kMaxSlots = 255 * 5;
inline constexpr int kMinSlots = 20;

// The values of the screen-state bytes in header string 1, as the file
// stores them.
namespace val {
inline constexpr uint8_t kRedrawAll = 'r';     // kRedraw: the record list is drawn anew
inline constexpr uint8_t kRedrawNone = ' ';
inline constexpr uint8_t kHelpShowing = 's';   // kHelpState: a message is on the help rows
inline constexpr uint8_t kHelpPending = 'h';   // one is selected, shown before the next key
inline constexpr uint8_t kHelpClear = ' ';
inline constexpr uint8_t kSafetyOn = 's';      // kF7Safety: F7 only arms
inline constexpr uint8_t kSafetyArmed = 'd';   // F7 deletes, Shift-F7 purges
inline constexpr uint8_t kChangedStore = 's';  // kChanged: the file needs a store
inline constexpr uint8_t kChangedClean = ' ';
inline constexpr uint8_t kChangedByScreen = 129;  // left by the Print and export screens
// kScreenCode: the screen being shown.
inline constexpr uint8_t kScreenData = 'M';
inline constexpr uint8_t kScreenPrint = 'P';
inline constexpr uint8_t kScreenExport = 'E';
inline constexpr uint8_t kScreenOptions = 'O';
inline constexpr uint8_t kScreenOperationControl = 'C';
inline constexpr uint8_t kScreenDateTime = 'A';
inline constexpr uint8_t kScreenDataDefinition = 'D';
inline constexpr uint8_t kScreenTsrControl = 'T';
inline constexpr uint8_t kScreenNone = ' ';    // a new file: no screen shown yet
inline constexpr uint8_t kReservedBlank = ' ';  // kReserved4 after every load
inline constexpr uint8_t kRecordEmpty = 'e';   // kRecordState of the current record
inline constexpr uint8_t kRecordOpen = 'o';
inline constexpr uint8_t kRecordClosed = 'c';
inline constexpr uint8_t kRecordPartial = ' ';
}  // namespace val

// --- The settings table: one row per setting ---
enum class SettingKind : uint8_t {
  kState,   // screen state, a layout byte or an address the program keeps
  kNumber,  // a count stepped within min..max by step
  kList,    // a code of option list `list`
  kText,    // characters as typed
  kSingle,  // a 4-byte real
};

struct SettingRow {
  SPos at;
  int bytes = 1;
  SettingKind kind = SettingKind::kState;
  const char* label = "";   // its option row's label ("" when it has no row of its own)
  char list = 0;            // kList: the option list
  int min = 0, max = 0, step = 1;  // kNumber
  int value = 0;            // a one-byte setting's value in a new file
  const char* text = nullptr;  // a longer one's (bytes characters); nullptr: NULs
  bool start = false;       // rewritten with that value at every start
  bool upgrade = false;     // given it when an old file lacks the newer settings
  int help = 0;             // the help message its row makes current
  uint8_t screen = 0;       // the option screen's code (val::kScreen...) that shows its row; 0: none
  int screenRow = 0;        // that row's screen row (the screen lists its rows in this order)
};

namespace settings_detail {
using K = SettingKind;
inline constexpr SettingRow kRows[] = {
    // Header string 1: main settings and screen state.
    {.at = pos::kCurrentField, .value = 1, .start = true},
    {.at = pos::kInsertMode, .value = 4},
    {.at = pos::kRecordState},
    {.at = pos::kReserved4, .value = val::kReservedBlank},  // every load sets it again
    {.at = pos::kKey1Width, .value = 10},
    {.at = pos::kKey1SepCol, .value = 0},
    {.at = pos::kKey2Width, .value = 9},
    {.at = pos::kKey2SepCol, .value = 10},
    {.at = pos::kKey3Width, .value = 5},
    {.at = pos::kKey3SepCol, .value = 19},
    {.at = pos::kChanged, .value = val::kChangedStore, .start = true},
    {.at = pos::kRelease, .bytes = 3, .text = "92a", .start = true},
    {.at = pos::kReportType, .kind = K::kList, .label = "Report type", .list = listid::kReportType,
     .value = entry::kDetailAndSummary, .help = msg::kReportType},
    {.at = pos::kCurrentIndex, .bytes = 2},
    {.at = pos::kRecordLength, .value = kRecordLen, .start = true},
    {.at = pos::kCursorRow, .value = 1},
    {.at = pos::kCursorCol, .value = 1},
    {.at = pos::kFirstListRow, .value = 5, .start = true},
    {.at = pos::kLastListRow, .value = 20, .start = true},
    {.at = pos::kTopIndex, .bytes = 2},
    {.at = pos::kRedraw, .value = val::kRedrawAll, .start = true},
    {.at = pos::kColors, .value = 15 * 8 + 1},  // white on blue
    {.at = pos::kF7Safety},
    {.at = pos::kHelpNumber},
    {.at = pos::kEditedField, .value = 0, .start = true},
    {.at = pos::kRecordCount5, .kind = K::kNumber, .label = "Record count", .min = kMinSlots,
     .max = kMaxSlots, .step = 5, .value = 50 / 5, .help = msg::kRecordCount,
     .screen = val::kScreenOperationControl, .screenRow = 3},  // the count / 5
    {.at = pos::kTotalTimeFormat, .kind = K::kList, .label = "Total time format",
     .list = listid::kTotalTime, .help = msg::kTotalTimeFormat,
     .screen = val::kScreenDateTime, .screenRow = 5},
    {.at = pos::kTimeUnit, .kind = K::kNumber, .label = "Time unit", .min = 1, .max = 60, .value = 1,
     .help = msg::kTimeUnit,
     .screen = val::kScreenOperationControl, .screenRow = 8},
    {.at = pos::kMinimumUnits, .kind = K::kNumber, .label = "Minimum units", .min = 0, .max = 10,
     .help = msg::kMinimumUnits,
     .screen = val::kScreenOperationControl, .screenRow = 9},
    {.at = pos::kPartialUnits, .kind = K::kList, .label = "Partial units", .list = listid::kPartialUnits,
     .help = msg::kPartialUnits,
     .screen = val::kScreenOperationControl, .screenRow = 10},
    {.at = pos::kEmptySlots5},
    {.at = pos::kReserved37},
    {.at = pos::kReserved38, .value = 0, .start = true},
    {.at = pos::kReserved39},
    {.at = pos::kHelpState},
    {.at = pos::kReportTotal, .kind = K::kList, .label = "Total", .list = listid::kGrouping,
     .help = msg::kReportOrder},
    {.at = pos::kVideoMode},  // every load and start set it
    {.at = pos::kHelpBase, .bytes = 2},  // the HelpStore addresses: SetHelpBases
    {.at = pos::kManualBase, .bytes = 2},
    {.at = pos::kStartCount},
    {.at = pos::kWelcomeBase, .bytes = 2},
    {.at = pos::kManualPosition, .bytes = 2},
    {.at = pos::kSavedHelpNumber},
    {.at = pos::kReportSubtotal, .kind = K::kList, .label = "Subtotal", .list = listid::kGrouping,
     .help = msg::kReportOrder},
    {.at = pos::kSortField1, .value = 6, .start = true},
    {.at = pos::kSortField2, .value = 7, .start = true},
    {.at = pos::kClockType, .kind = K::kList, .label = "Clock type", .list = listid::kClockType,
     .help = msg::kClockType,
     .screen = val::kScreenDateTime, .screenRow = 4},
    {.at = pos::kPrinter, .kind = K::kList, .label = "Printer", .list = listid::kPrinter,
     .help = msg::kPrinter},
    {.at = pos::kScreenCode, .value = val::kScreenNone},
    {.at = pos::kUserWidth, .value = 26},
    {.at = pos::kUserSepCol, .value = 24},
    {.at = pos::kKey1SepChar, .value = 126},  // 126: no separator
    {.at = pos::kKey2SepChar, .value = 126},
    {.at = pos::kKey3SepChar, .value = 126},
    {.at = pos::kUserSepChar, .value = 126},
    {.at = pos::kPreviousIndex, .bytes = 2},
    {.at = pos::kReserved72},  // every load sets it again
    {.at = pos::kExportDateFormat, .kind = K::kList, .label = "Export date format",
     .list = listid::kLongDate, .value = entry::kDateNewExport, .help = msg::kExportDateFormat},
    {.at = pos::kExportTimeOfDay, .kind = K::kList, .label = "Export time of day",
     .list = listid::kElapsedTime, .help = msg::kExportTimeOfDay},
    {.at = pos::kExportFileFormat, .kind = K::kList, .label = "Export file format",
     .list = listid::kExportFormat, .help = msg::kExportFileFormat},
    {.at = pos::kDecimalChar, .kind = K::kList, .label = "Numbers: decimal", .list = listid::kDelimiter,
     .value = entry::kPeriod, .upgrade = true, .help = msg::kDecimalChar,
     .screen = val::kScreenDataDefinition, .screenRow = 11},
    {.at = pos::kQuickStartBase, .bytes = 2},
    {.at = pos::kHeaderCount, .value = kHeaderRecords},  // every load sets it again

    // Header string 6.
    {.at = pos::kIndividualName, .bytes = 20, .kind = K::kText, .label = "Individual Name",
     .help = msg::kIndividualName},
    {.at = pos::kExportFileName, .bytes = 59, .kind = K::kText, .label = "Export file name",
     .help = msg::kExportFile},  // a new file's: DefaultExportHeader

    // Header string 8: further settings.
    {.at = pos::kPhoneLine, .kind = K::kList, .label = "Phone line", .list = listid::kPhoneLine,
     .value = 1, .help = msg::kPhoneLine,
     .screen = val::kScreenTsrControl, .screenRow = 5},
    {.at = pos::kHoldDownKeys, .kind = K::kList, .label = "Hold down key(s)", .list = listid::kHoldDownKeys,
     .value = 6, .help = msg::kHoldDownKey,
     .screen = val::kScreenTsrControl, .screenRow = 3},
    {.at = pos::kPressKey, .label = "Press key", .help = msg::kPressKey,
     .screen = val::kScreenTsrControl, .screenRow = 4},  // a scan code
    {.at = pos::kShortDateFormat, .kind = K::kList, .label = "Short date format", .list = listid::kShortDate,
     .value = entry::kDateDayMonthName, .help = msg::kShortDateFormat,
     .screen = val::kScreenDateTime, .screenRow = 3},
    {.at = pos::kPurgeExported, .kind = K::kList, .label = "Purge exported recs", .list = listid::kYesNo,
     .value = entry::kNo, .help = msg::kExportPurge},
    {.at = pos::kWarningSounds, .kind = K::kList, .label = "Warning sounds", .list = listid::kYesNo,
     .help = msg::kWarningSounds,
     .screen = val::kScreenOperationControl, .screenRow = 11},
    {.at = pos::kShowInterruptBy, .kind = K::kList, .label = "Show interrupt by",
     .list = listid::kInterruptMark, .value = entry::kInterruptBlink, .help = msg::kShowInterruptBy,
     .screen = val::kScreenDateTime, .screenRow = 6},
    {.at = pos::kExportElapsed, .kind = K::kList, .label = "Export elapsed time", .list = listid::kTotalTime,
     .help = msg::kTotalTimeFormat},
    {.at = pos::kWelcomeScreen, .kind = K::kList, .label = "Welcome screen", .list = listid::kWelcome,
     .value = entry::kWelcomeAuto, .help = msg::kWelcomeScreen,
     .screen = val::kScreenOperationControl, .screenRow = 4},
    {.at = pos::kOpenRecOnBoot, .kind = K::kList, .label = "Open rec on boot", .list = listid::kYesNo,
     .help = msg::kOpenRecOnBoot,
     .screen = val::kScreenOperationControl, .screenRow = 5},
    {.at = pos::kScreenSaverDelay, .kind = K::kNumber, .label = "Screen saver delay", .min = 1, .max = 240,
     .value = 5, .upgrade = true, .help = msg::kScreenSaverDelay,
     .screen = val::kScreenOperationControl, .screenRow = 6},
    {.at = pos::kReportTotalTime, .kind = K::kList, .label = "Total time", .list = listid::kTotalTime,
     .help = msg::kTotalTimeFormat},
    {.at = pos::kReportTimeOfDay},  // no option sets it
    {.at = pos::kReportShortDate, .kind = K::kList, .label = "Short Date Format", .list = listid::kShortDate,
     .help = msg::kShortDateFormat},
    {.at = pos::kExpenseDecimalPos, .kind = K::kList, .label = "Expense decimal pos",
     .list = listid::kExpenseDecimals, .value = entry::kExpenseTwoDecimals, .upgrade = true,
     .help = msg::kExpenseDecimalPos,
     .screen = val::kScreenDataDefinition, .screenRow = 13},
    {.at = pos::kBootPopDown, .kind = K::kList, .label = "Boot pop down", .list = listid::kYesNo,
     .value = entry::kNo, .help = msg::kBootPopDown,
     .screen = val::kScreenTsrControl, .screenRow = 6},
    {.at = pos::kPopUpOpenRec, .kind = K::kList, .label = "Pop up open rec", .list = listid::kYesNo,
     .value = entry::kNo, .help = msg::kPopUpOpenRec,
     .screen = val::kScreenTsrControl, .screenRow = 7},
    {.at = pos::kTimeOutPopUp, .kind = K::kNumber, .label = "Time out pop up", .min = 0, .max = 60,
     .help = msg::kTimeOutPopUp,
     .screen = val::kScreenTsrControl, .screenRow = 8},
    {.at = pos::kThousandsDelimiter, .kind = K::kList, .label = "Numbers; delimiter", .list = listid::kDelimiter,
     .value = entry::kComma, .upgrade = true, .help = msg::kThousandsDelimiter,
     .screen = val::kScreenDataDefinition, .screenRow = 12},
    {.at = pos::kCurrencySymbol, .bytes = 3, .kind = K::kText, .label = "Currency Symbol", .text = "  $",
     .upgrade = true, .help = msg::kCurrencySymbol},
    {.at = pos::kCurrencyLoc, .kind = K::kList, .label = "Currency Symbol Loc", .list = listid::kCurrencyPlace,
     .value = entry::kLeading, .upgrade = true, .help = msg::kCurrencyPlace},
    {.at = pos::kLongDateFormat, .kind = K::kList, .label = "Long Date Format", .list = listid::kLongDate,
     .help = msg::kLongDateFormat},
    {.at = pos::kScreenSaveDisplay, .kind = K::kList, .label = "Screen save display",
     .list = listid::kSaverDisplay, .help = msg::kScreenSaveDisplay,
     .screen = val::kScreenOperationControl, .screenRow = 7},
    {.at = pos::kSampleBase, .bytes = 2},
    {.at = pos::kRepeatingKeys, .kind = K::kList, .label = "Repeating keys", .list = listid::kRepeatingKeys,
     .help = msg::kRepeatingKeys,
     .screen = val::kScreenOperationControl, .screenRow = 12},
    {.at = pos::kBillingRate, .kind = K::kList, .label = "Billing rate", .list = listid::kBilling,
     .value = entry::kBillingNone, .help = msg::kBilling,
     .screen = val::kScreenDataDefinition, .screenRow = 14},
    {.at = pos::kBillingConstant, .bytes = 4, .kind = K::kSingle, .help = msg::kBillingRate},
};
}  // namespace settings_detail

// Every setting, in the order of their positions.
inline constexpr std::span<const SettingRow> SettingsTable() { return settings_detail::kRows; }

// The row of the setting at `at` (a compile-time error in a row table when
// there is none).
constexpr const SettingRow& SettingAt(SPos at) {
  for (const SettingRow& r : settings_detail::kRows)
    if (r.at.h == at.h && r.at.p == at.p) return r;
  throw "no setting at this position";
}

}  // namespace ks
