// Where every setting lives in the SettingsBlock: header string h, character
// position p (1-based). This is the one place that knows the positions; every
// other file names a setting by its constant here.
#pragma once

#include <cstdint>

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

}  // namespace ks
