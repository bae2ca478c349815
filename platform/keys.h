// PC key strings: one character for an ordinary key, NUL + scan code for an
// extended key.
#pragma once

#include <string>

namespace ks {

inline std::string ExtKey(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }
inline bool IsExt(const std::string& k, int scan) {
  return k.size() == 2 && k[0] == '\0' && static_cast<unsigned char>(k[1]) == scan;
}

// Scan codes.
enum : int {
  kScanShiftTab = 15,
  kScanF1 = 59, kScanF2, kScanF3, kScanF4, kScanF5, kScanF6, kScanF7, kScanF8, kScanF9, kScanF10,
  kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77,
  kScanEnd = 79, kScanDown = 80, kScanPgDn = 81, kScanIns = 82, kScanDel = 83,
  kScanShiftF1 = 84,   // .. Shift-F10 93
  kScanCtrlF1 = 94,    // .. Ctrl-F10 103
  kScanAltF1 = 104,    // .. Alt-F10 113
  kScanShiftF7 = 90,
  kScanAltF4 = 107,
};

inline const std::string kKeyEsc = "\x1b";
inline const std::string kKeyEnter = "\r";
inline const std::string kKeyTab = "\t";
inline const std::string kKeyBackspace = "\b";

// A bracketed paste from the terminal: NUL, 254, then the pasted characters
// (code page 437). Editors that take text type them one by one; any other
// place refuses the paste as one key.
inline constexpr int kScanPaste = 254;
inline std::string PasteKey(const std::string& text) { return ExtKey(kScanPaste) + text; }
inline bool IsPaste(const std::string& k) {
  return k.size() >= 2 && k[0] == '\0' && static_cast<unsigned char>(k[1]) == kScanPaste;
}
inline std::string PastedText(const std::string& k) { return IsPaste(k) ? k.substr(2) : std::string(); }

inline std::string KeyF(int n) { return ExtKey(kScanF1 + n - 1); }  // F1..F10
inline const std::string kKeyUp = ExtKey(kScanUp);
inline const std::string kKeyDown = ExtKey(kScanDown);
inline const std::string kKeyLeft = ExtKey(kScanLeft);
inline const std::string kKeyRight = ExtKey(kScanRight);
inline const std::string kKeyHome = ExtKey(kScanHome);
inline const std::string kKeyEnd = ExtKey(kScanEnd);
inline const std::string kKeyPgUp = ExtKey(kScanPgUp);
inline const std::string kKeyPgDn = ExtKey(kScanPgDn);
inline const std::string kKeyIns = ExtKey(kScanIns);
inline const std::string kKeyDel = ExtKey(kScanDel);
inline const std::string kKeyShiftTab = ExtKey(kScanShiftTab);
inline const std::string kKeyShiftF7 = ExtKey(kScanShiftF7);
inline const std::string kKeyAltF4 = ExtKey(kScanAltF4);

}  // namespace ks
