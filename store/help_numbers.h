// The help messages by number: the one table of the numbers the program
// selects (message n is records 3n-2..3n after the help base). Field f's
// own message is number f (1..8).
#pragma once

namespace ks::msg {

inline constexpr int kFirstField = 1;        // the primary key field (field f: message f)
inline constexpr int kNewKeyValue = 9;       // first time this value for the key
inline constexpr int kTimeBackwards = 10;    // the clock is before the newest record (fatal)
inline constexpr int kRecordIncomplete = 11; // the record left lacks its key, date or start
inline constexpr int kDateTooOld = 12;       // a typed date more than a year back
inline constexpr int kHelpSpace = 13;        // "Help messages will appear in this space"
inline constexpr int kOptionsMenu = 14;      // the options menu
inline constexpr int kNotRunning = 15;       // F6 on a record that is not running
inline constexpr int kSafetyOn = 16;         // Shift-F7 with the safety on
inline constexpr int kOldestSlotGoes = 17;   // the oldest slot is reused next
inline constexpr int kHardwareProblem = 31;  // an error no other message explains
inline constexpr int kFileNotFound = 32;     // error 53
inline constexpr int kDriveNotReady = 33;    // error 71
inline constexpr int kDiskFull = 34;         // error 61
inline constexpr int kAccessDenied = 35;     // error 70
inline constexpr int kCannotReplace = 36;    // error 75
inline constexpr int kTooManyFiles = 37;     // error 67
inline constexpr int kDiskProblem = 38;      // error 57
inline constexpr int kPrinterProblem = 54;   // errors 22..29
inline constexpr int kInvalidKey = 57;       // a key with no meaning here
inline constexpr int kDateTooEarly = 58;     // the system date before the release (fatal)
inline constexpr int kOldRelease = 59;       // this copy is three years old or more
inline constexpr int kBadFileName = 64;      // errors 52, 64, 76
inline constexpr int kJobRunning = 65;       // Esc while resident with a job in the shell
inline constexpr int kCannotPopDown = 66;    // going resident failed

// The messages of the settings rows and screens, by what they explain.
inline constexpr int kRecordCount = 18;        // "Record count"
inline constexpr int kTimeUnit = 19;           // "Time unit"
inline constexpr int kMinimumUnits = 20;       // "Minimum units"
inline constexpr int kPartialUnits = 21;       // "Partial units"
inline constexpr int kClockType = 22;          // "Clock type"
inline constexpr int kKeyLabels = 23;          // the key-field labels
inline constexpr int kKeySeparators = 24;      // the key-field separators
inline constexpr int kKeyBorders = 25;         // the key-field borders
inline constexpr int kCurrencySymbol = 26;     // "Currency Symbol"
inline constexpr int kCurrencyPlace = 27;      // "Currency Symbol Loc"
inline constexpr int kShortDateFormat = 28;    // "Short date format"
inline constexpr int kReportType = 29;         // "Report type"
inline constexpr int kTotalTimeFormat = 30;    // "Total time format"
inline constexpr int kPrintScreen = 39;        // the Print screen
inline constexpr int kReportOrder = 40;        // "Total" and "Subtotal"
inline constexpr int kKeyRange = 41;           // a key range
inline constexpr int kDateRange = 42;          // a date range
inline constexpr int kPrinter = 43;            // "Printer"
inline constexpr int kExportTimeOfDay = 53;    // the export time of day
inline constexpr int kIndividualName = 55;     // "Individual Name"
inline constexpr int kExportDateFormat = 60;   // the export date format
inline constexpr int kExportFileFormat = 61;   // the export file format
inline constexpr int kExportFile = 62;         // the export file
inline constexpr int kExportScreen = 63;       // the export screen
inline constexpr int kHoldDownKey = 68;        // "Hold down key(s)"
inline constexpr int kNoHotKey = 70;           // leaving the TSR screen with no hot key
inline constexpr int kPressKey = 69;           // "Press key"
inline constexpr int kPhoneLine = 71;          // "Phone line"
inline constexpr int kTsrScreen = 72;          // the TSR screen
inline constexpr int kDataDefinitionScreen = 75; // the Data Definition screen
inline constexpr int kDateTimeScreen = 76;     // the Date & Time screen
inline constexpr int kOperationControlScreen = 77; // the Operation Control screen
inline constexpr int kLongDateFormat = 80;     // "Long Date Format"
inline constexpr int kExportPurge = 81;        // the export purge
inline constexpr int kDecimalChar = 82;        // the decimal character
inline constexpr int kThousandsDelimiter = 83; // the thousands delimiter
inline constexpr int kExpenseDecimalPos = 84;  // the expense decimal position
inline constexpr int kBootPopDown = 85;        // "Boot pop down"
inline constexpr int kPopUpOpenRec = 86;       // "Pop up open rec"
inline constexpr int kTimeOutPopUp = 87;       // "Time out pop up"
inline constexpr int kShowInterruptBy = 88;    // "Show interrupt by"
inline constexpr int kWelcomeScreen = 89;      // "Welcome screen"
inline constexpr int kOpenRecOnBoot = 90;      // "Open rec on boot"
inline constexpr int kScreenSaverDelay = 91;   // "Screen saver delay"
inline constexpr int kWarningSounds = 92;      // "Warning sounds"
inline constexpr int kScreenSaveDisplay = 93;  // "Screen save display"
inline constexpr int kRepeatingKeys = 94;      // "Repeating keys"
inline constexpr int kBilling = 95;            // billing
inline constexpr int kBillingKey = 96;         // the key field that holds the rate
inline constexpr int kBillingRate = 97;        // the billing rate

}  // namespace ks::msg

namespace ks {

// The help message that explains an error number (kHardwareProblem when
// none fits).
int ErrorHelpMessage(int error);

}  // namespace ks
