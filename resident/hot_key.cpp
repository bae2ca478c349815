// Recognising the hot key in the terminal's bytes: the keys that may be hot
// keys, read from the bytes with the platform's key decoder.
#include "resident/hot_key.h"

#include <cstdint>

#include "platform/keys.h"

namespace ks {

namespace {

// The keys that may be hot keys: the letters a..z and F1..F10.
constexpr int kHotFunctionKeys = 10;

// Tab, line feed and Enter are the same bytes as Ctrl-I, Ctrl-J and Ctrl-M;
// they are taken as themselves, never as Ctrl keys.
bool IsCtrlLetter(unsigned char b) { return b >= 1 && b <= 26 && b != 9 && b != 10 && b != 13; }

// The decoder's modifier bits as the hot key counts them: Shift, Alt and
// Ctrl, and any other as kModOther.
int HotMods(int mods) { return (mods & 7) | ((mods & ~7) ? kModOther : 0); }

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
  k.scan = n <= kHotFunctionKeys ? TranslatedScan(kScanF1 + n - 1, ModsToMask(mods)) : 0;
  return k;
}

// A character key; c < 0 for a key with no character (arrows, editing keys).
TermKey CodepointKey(long c, int mods, size_t len) {
  TermKey k;
  k.len = len;
  k.mods = mods;
  if (c >= 'A' && c <= 'Z') {
    k.mods |= kModShift;
    c += 'a' - 'A';
  }
  k.scan = c >= 'a' && c <= 'z' ? LetterScan(static_cast<char>(c)) : 0;
  return k;
}

// A key the decoder named, as the hot key sees it.
TermKey NamedKey(const SequenceKey& s) {
  const int mods = HotMods(s.mods);
  if (s.key >= termkey::kF1 && s.key < termkey::kF1 + 12)
    return FunctionKey(s.key - termkey::kF1 + 1, mods, s.used);
  return CodepointKey(-1, mods, s.used);
}

bool IsPasteBracket(int n) { return n == 200 || n == 201; }

// The CSI forms the hot key takes as keys; every other complete sequence
// (a reply, a report, an unknown key) is passed on as it came. A cursor-
// position report has the bytes of F3 with modifiers.
bool TakenCsiForm(const SequenceKey& s, bool cprExpected) {
  const SequenceParams& p = s.params;
  switch (s.final) {
    case 'P': case 'Q': case 'R': case 'S':
      return p.count == 2 && p.v[0] == 1 && !(s.final == 'R' && cprExpected);
    case '~':
      return p.count >= 1 && p.count <= 2 && !IsPasteBracket(p.v[0]);
    case 'A': case 'B': case 'C': case 'D': case 'H': case 'F':
      return p.count == 0 || (p.count == 2 && p.v[0] == 1);
    default:
      return false;
  }
}

// Esc [ ...: the decoder's reading, or the character forms the data screen
// has no use for (xterm's "27;m;c~" and the "c;m u" of newer terminals).
InputScan ScanCsi(std::string_view buf, bool cprExpected, TermKey& out) {
  const SequenceKey s = DecodeSequence(buf, 1, false);
  if (s.what == KeyParse::Incomplete) return InputScan::Prefix;
  out = TermKey{};
  out.len = s.used;
  const SequenceParams& p = s.params;
  if (s.final == 0 || p.priv) return InputScan::Other;
  if (s.final == '~' && p.count == 3 && p.v[0] == 27) {
    out = CodepointKey(p.v[2], HotMods(ModsOfParam(p.v[1])), s.used);
    return InputScan::Key;
  }
  if (s.final == 'u' && p.count >= 1 && p.count <= 2) {
    out = CodepointKey(p.v[0], p.count == 2 ? HotMods(ModsOfParam(p.v[1])) : 0, s.used);
    return InputScan::Key;
  }
  if (!TakenCsiForm(s, cprExpected)) return InputScan::Other;
  // An unknown "n ~" key still carries its modifiers.
  out = s.what == KeyParse::Key ? NamedKey(s) : CodepointKey(-1, HotMods(s.mods), s.used);
  return InputScan::Key;
}

// Esc O ...: as the decoder reads it.
InputScan ScanSs3(std::string_view buf, TermKey& out) {
  const SequenceKey s = DecodeSequence(buf, 1, false);
  if (s.what == KeyParse::Incomplete) return InputScan::Prefix;
  out = TermKey{};
  out.len = s.used;
  if (s.what != KeyParse::Key) return InputScan::Other;
  out = NamedKey(s);
  return InputScan::Key;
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

// A letter's key has the same scan code with Alt as without.
int LetterScan(char c) { return c >= 'a' && c <= 'z' ? AltScanCode(c) : 0; }

InputScan ScanInput(std::string_view buf, bool cprExpected, TermKey& out) {
  out = TermKey{};
  const auto b0 = static_cast<unsigned char>(buf[0]);
  if (b0 != 0x1b) {
    out.len = 1;
    if (IsCtrlLetter(b0)) {
      out.scan = LetterScan(static_cast<char>('a' + b0 - 1));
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
    out.scan = LetterScan(static_cast<char>('a' + b1 - 1));
    out.mods = kModCtrl | kModAlt;
    out.shiftUnknown = true;
    return InputScan::Key;
  }
  if (b1 == 'O') return ScanSs3(buf, out);
  if ((b1 >= 'a' && b1 <= 'z') || (b1 >= 'A' && b1 <= 'Z')) {
    out = CodepointKey(b1, kModAlt, 2);
    return InputScan::Key;
  }
  if (b1 != '[') {
    out.len = 1;  // the Esc alone; what follows is scanned on its own
    return InputScan::Other;
  }
  return ScanCsi(buf, cprExpected, out);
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
  for (char c = 'a'; c <= 'z'; ++c)
    if (LetterScan(c) == scan) return std::string(1, c);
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
