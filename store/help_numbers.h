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

}  // namespace ks::msg

namespace ks {

// The help message that explains an error number (kHardwareProblem when
// none fits).
int ErrorHelpMessage(int error);

}  // namespace ks
