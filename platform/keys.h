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
// A character of the paste that the program cannot store (see ForeignKey)
// follows the text after a NUL, as its UTF-8, so that the editor can name it.
inline std::string PasteKey(const std::string& text, const std::string& refusedUtf8 = std::string()) {
  std::string k = ExtKey(kScanPaste) + text;
  if (!refusedUtf8.empty()) (k += '\0') += refusedUtf8;
  return k;
}
inline bool IsPaste(const std::string& k) {
  return k.size() >= 2 && k[0] == '\0' && static_cast<unsigned char>(k[1]) == kScanPaste;
}
inline std::string PastedText(const std::string& k) {
  if (!IsPaste(k)) return std::string();
  const size_t end = k.find('\0', 2);
  return k.substr(2, end == std::string::npos ? std::string::npos : end - 2);
}
// The UTF-8 of the first character the paste could not carry, or "".
inline std::string PasteRefused(const std::string& k) {
  size_t at = IsPaste(k) ? k.find('\0', 2) : std::string::npos;
  return at == std::string::npos ? std::string() : k.substr(at + 1);
}

// A character the terminal sent that is none of the letters the data file
// holds (one outside code page 437, a picture of a control code, the fill
// of untyped keys or the ditto dot): NUL, 253, then its UTF-8. An editor
// that takes text names it in the help area; elsewhere it is refused as
// any key that means nothing there.
inline constexpr int kScanForeign = 253;
inline std::string ForeignKey(const std::string& utf8) { return ExtKey(kScanForeign) + utf8; }
inline bool IsForeign(const std::string& k) {
  return k.size() >= 3 && k[0] == '\0' && static_cast<unsigned char>(k[1]) == kScanForeign;
}
inline std::string ForeignText(const std::string& k) { return IsForeign(k) ? k.substr(2) : std::string(); }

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
