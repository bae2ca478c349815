// Decoding the terminal's key bytes far enough to recognise the hot key.
#include "resident/hot_key.h"

#include <cstdint>

#include "platform/keys.h"

namespace ks {

namespace {

constexpr int kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr size_t kLongestSequence = 32;

// Tab, line feed and Enter are the same bytes as Ctrl-I, Ctrl-J and Ctrl-M;
// they are taken as themselves, never as Ctrl keys.
bool IsCtrlLetter(unsigned char b) { return b >= 1 && b <= 26 && b != 9 && b != 10 && b != 13; }

int ModsOfParam(long m) {
  if (m < 1) return 0;
  long bits = m - 1;
  int mods = static_cast<int>(bits & 7);
  if (bits & ~7L) mods |= kModOther;
  return mods;
}

int ModsToMask(int mods) {
  int mask = 0;
  if (mods & kModShift) mask |= 2;
  if (mods & kModCtrl) mask |= 4;
  if (mods & kModAlt) mask |= 8;
  return mask;
}

// Function key n (1..12) with modifiers.
TermKey FunctionKey(int n, int mods, size_t len) {
  TermKey k;
  k.len = len;
  k.mods = mods;
  k.scan = n <= 10 ? TranslatedScan(kScanF1 + n - 1, ModsToMask(mods)) : 0;
  return k;
}

TermKey CodepointKey(long c, int mods, size_t len) {
  TermKey k;
  k.len = len;
  k.mods = mods;
  if (c >= 'A' && c <= 'Z') {
    k.mods |= kModShift;
    c += 'a' - 'A';
  }
  k.scan = (c >= 'a' && c <= 'z') ? kLetterScan[c - 'a'] : 0;
  return k;
}

int TildeFunctionKey(long n) {
  switch (n) {
    case 11: return 1;
    case 12: return 2;
    case 13: return 3;
    case 14: return 4;
    case 15: return 5;
    case 17: return 6;
    case 18: return 7;
    case 19: return 8;
    case 20: return 9;
    case 21: return 10;
    case 23: return 11;
    case 24: return 12;
    default: return 0;
  }
}

// A complete CSI sequence of len bytes: params (digits and ';') and final.
InputScan ScanCsi(std::string_view params, bool privateMark, char final, size_t len,
                  bool cprExpected, TermKey& out) {
  out = TermKey{};
  out.len = len;
  if (privateMark) return InputScan::Other;
  long p[4] = {0, 0, 0, 0};
  int count = 0;
  bool digits = false;
  for (char c : params) {
    if (c == ';') {
      if (++count >= 4) return InputScan::Other;
      digits = false;
    } else if (c >= '0' && c <= '9') {
      if (p[count] > 100000) return InputScan::Other;
      p[count] = p[count] * 10 + (c - '0');
      digits = true;
    } else {
      return InputScan::Other;
    }
  }
  int n = params.empty() ? 0 : count + 1;
  (void)digits;
  switch (final) {
    case 'P': case 'Q': case 'R': case 'S':
      if (n != 2 || p[0] != 1) return InputScan::Other;
      if (final == 'R' && cprExpected) return InputScan::Other;
      out = FunctionKey(final - 'P' + 1, ModsOfParam(p[1]), len);
      return InputScan::Key;
    case '~': {
      if (n == 3 && p[0] == 27) {
        out = CodepointKey(p[2], ModsOfParam(p[1]), len);
        return InputScan::Key;
      }
      if (n < 1 || n > 2 || p[0] == 200 || p[0] == 201) return InputScan::Other;
      int mods = n == 2 ? ModsOfParam(p[1]) : 0;
      int f = TildeFunctionKey(p[0]);
      out = f ? FunctionKey(f, mods, len) : CodepointKey(-1, mods, len);
      return InputScan::Key;
    }
    case 'u':
      if (n < 1 || n > 2) return InputScan::Other;
      out = CodepointKey(p[0], n == 2 ? ModsOfParam(p[1]) : 0, len);
      return InputScan::Key;
    case 'A': case 'B': case 'C': case 'D': case 'H': case 'F':
      if (n == 0) {
        out = CodepointKey(-1, 0, len);
        return InputScan::Key;
      }
      if (n != 2 || p[0] != 1) return InputScan::Other;
      out = CodepointKey(-1, ModsOfParam(p[1]), len);
      return InputScan::Key;
    default:
      return InputScan::Other;
  }
}

}  // namespace

int ModsOfMask(int mask) {
  int mods = 0;
  if (mask & 3) mods |= kModShift;
  if (mask & 4) mods |= kModCtrl;
  if (mask & 8) mods |= kModAlt;
  return mods;
}

int TranslatedScan(int scan, int mask) {
  if (scan < kScanF1 || scan > kScanF1 + 9) return scan;
  if (mask >= 8 && mask <= 15) return scan + 45;
  if (mask >= 4 && mask <= 7) return scan + 35;
  if (mask >= 1 && mask <= 3) return scan + 25;
  return scan;
}

int LetterScan(char c) { return (c >= 'a' && c <= 'z') ? kLetterScan[c - 'a'] : 0; }

InputScan ScanInput(std::string_view buf, bool cprExpected, TermKey& out) {
  out = TermKey{};
  const auto b0 = static_cast<unsigned char>(buf[0]);
  if (b0 != 0x1b) {
    out.len = 1;
    if (IsCtrlLetter(b0)) {
      out.scan = kLetterScan[b0 - 1];
      out.mods = kModCtrl;
      out.shiftUnknown = true;
      return InputScan::Key;
    }
    if (b0 >= 0x20 && b0 < 0x7f) {
      out = CodepointKey(b0, 0, 1);
      return InputScan::Key;
    }
    return InputScan::Other;
  }
  if (buf.size() == 1) return InputScan::Prefix;
  const auto b1 = static_cast<unsigned char>(buf[1]);
  if (IsCtrlLetter(b1)) {
    out.len = 2;
    out.scan = kLetterScan[b1 - 1];
    out.mods = kModCtrl | kModAlt;
    out.shiftUnknown = true;
    return InputScan::Key;
  }
  if (b1 == 'O') {
    if (buf.size() == 2) return InputScan::Prefix;
    char f = buf[2];
    if (f >= 'P' && f <= 'S') out = FunctionKey(f - 'P' + 1, 0, 3);
    else out = CodepointKey(-1, 0, 3);
    return InputScan::Key;
  }
  if ((b1 >= 'a' && b1 <= 'z') || (b1 >= 'A' && b1 <= 'Z' && b1 != 'O')) {
    out = CodepointKey(b1, kModAlt, 2);
    return InputScan::Key;
  }
  if (b1 != '[') {
    out.len = 1;  // the Esc alone; what follows is scanned on its own
    return InputScan::Other;
  }
  bool privateMark = false;
  size_t i = 2;
  size_t paramStart = 2;
  if (i < buf.size() && (buf[i] == '?' || buf[i] == '<' || buf[i] == '>' || buf[i] == '=')) {
    privateMark = true;
    paramStart = ++i;
  }
  for (; i < buf.size(); ++i) {
    auto c = static_cast<unsigned char>(buf[i]);
    if (c >= 0x20 && c <= 0x3f) continue;
    if (c >= 0x40 && c <= 0x7e)
      return ScanCsi(buf.substr(paramStart, i - paramStart), privateMark, static_cast<char>(c),
                     i + 1, cprExpected, out);
    out.len = i;  // broken off: the bytes so far are passed on as they are
    return InputScan::Other;
  }
  if (buf.size() >= kLongestSequence) {
    out.len = buf.size();
    return InputScan::Other;
  }
  return InputScan::Prefix;
}

bool PasteMarker(std::string_view seq, bool& inPaste) {
  if (seq == "\x1b[200~") inPaste = true;
  else if (seq == "\x1b[201~") inPaste = false;
  else return false;
  return true;
}

bool HotKeyMatches(const HotKey& hk, const TermKey& key) {
  if (HotKeyEmpty(hk)) return false;
  int want = ModsOfMask(hk.mask);
  if (hk.scan == 0) return want != 0 && key.mods == want;
  if (key.scan != hk.scan) return false;
  if (key.mods == want) return true;
  // A control byte cannot tell whether Shift was held with Ctrl.
  return key.shiftUnknown && (want & ~kModShift) == key.mods;
}

std::string HoldDownLabel(int mask) {
  static const char* const kNames[4] = {"Rshift", "Lshift", "Ctrl", "Alt"};
  std::string label;
  for (int bit = 0; bit < 4; ++bit) {
    if (!(mask & (1 << bit))) continue;
    if (!label.empty()) label += '/';
    label += kNames[bit];
  }
  return label.empty() ? "None" : label;
}

std::string PressKeyLabel(int scan) {
  if (scan >= kScanF1 && scan <= kScanF1 + 9) return "F" + std::to_string(scan - kScanF1 + 1);
  for (int i = 25; i >= 0; --i)
    if (kLetterScan[i] == scan) return std::string(1, static_cast<char>('a' + i));
  return "None";
}

std::string HotKeyLabel(int mask, int pressScan) {
  std::string hold = HoldDownLabel(mask);
  std::string press = PressKeyLabel(pressScan);
  if (press == "None") return hold == "None" ? std::string() : hold;
  if (hold == "None") return press;
  return hold + " + " + press;
}

}  // namespace ks
