// Terminal input bytes to PC keys: the xterm, VT220, rxvt and Linux console
// escape sequences, Alt + key as Esc prefix, and UTF-8 text to code page 437.
#include "platform/key_decoder.h"

#include "platform/cp437.h"
#include "platform/keys.h"

namespace ks {

namespace {

constexpr char kEsc = '\x1b';
constexpr size_t kMaxSequence = 32;  // longer unfinished sequences are noise

// Scan codes of a key plain, with Shift, Ctrl and Alt (Alt wins over Ctrl,
// Ctrl over Shift, as the PC keyboard reports them).
struct KeyCodes {
  int plain, shift, ctrl, alt;
};

const KeyCodes kCodes[termkey::kBackTab] = {
    {59, 84, 94, 104},   {60, 85, 95, 105},   {61, 86, 96, 106},   {62, 87, 97, 107},
    {63, 88, 98, 108},   {64, 89, 99, 109},   {65, 90, 100, 110},  {66, 91, 101, 111},
    {67, 92, 102, 112},  {68, 93, 103, 113},  {133, 135, 137, 139}, {134, 136, 138, 140},
    {72, 72, 141, 152},  {80, 80, 145, 160},  {75, 75, 115, 155},  {77, 77, 116, 157},
    {71, 71, 119, 151},  {79, 79, 117, 159},  {73, 73, 132, 153},  {81, 81, 118, 161},
    {82, 82, 146, 162},  {83, 83, 147, 163},
};

// The PC keyboard knows Shift, Ctrl and Alt; Meta counts as Alt.
int PcMods(int mods) { return (mods & 7) | ((mods & kModMeta) ? kModAlt : 0); }

std::string Coded(int id, int mods) {
  const KeyCodes& k = kCodes[id];
  mods = PcMods(mods);
  if (mods & kModAlt) return ExtKey(k.alt);
  if (mods & kModCtrl) return ExtKey(k.ctrl);
  if (mods & kModShift) return ExtKey(k.shift);
  return ExtKey(k.plain);
}

// "ESC [ n ~" numbers (VT220 editing keypad and function keys).
int TildeKey(int n) {
  using namespace termkey;
  switch (n) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: case 12: case 13: case 14: case 15: return kF1 + n - 11;
    case 17: case 18: case 19: case 20: case 21: return kF1 + 5 + n - 17;
    case 23: case 24: return kF1 + 10 + n - 23;
    default: return kNone;
  }
}

// Final letters shared by CSI and SS3: arrows, Home/End, F1..F4.
int LetterKey(char f) {
  using namespace termkey;
  switch (f) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': case 'Q': case 'R': case 'S': return kF1 + (f - 'P');
    default: return kNone;
  }
}

// Application keypad (SS3) keys that stand for characters.
char KeypadChar(char f) {
  if (f >= 'p' && f <= 'y') return static_cast<char>('0' + (f - 'p'));
  switch (f) {
    case 'M': return '\r';
    case 'X': return '=';
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    default: return 0;
  }
}

KeyStep Made(size_t used, std::string key) { return {KeyParse::Key, used, std::move(key)}; }

// Esc (or Alt) + 1..9 is F1..F9, + 0 is F10: function keys for terminals
// that keep them for themselves.
std::string DigitFunctionKey(char digit) { return KeyF(digit == '0' ? 10 : digit - '0'); }
KeyStep Dropped(size_t used) { return {KeyParse::Dropped, used, {}}; }
KeyStep Incomplete() { return {KeyParse::Incomplete, 0, {}}; }

SequenceParams ParseParams(std::string_view p) {
  SequenceParams r;
  if (p.empty()) return r;
  int cur = 0;
  for (char c : p) {
    if (c >= '0' && c <= '9') {
      if (cur < 100000) cur = cur * 10 + (c - '0');
    } else if (c == ';' || c == ':') {
      if (r.count < 3) r.v[r.count] = cur;
      ++r.count;
      cur = 0;
    } else {
      r.priv = true;
    }
  }
  if (r.count < 3) r.v[r.count] = cur;
  ++r.count;
  return r;
}

int ModsOf(const SequenceParams& p) { return p.count < 2 ? 0 : ModsOfParam(p.v[1]); }

SequenceKey SeqDropped(size_t used) {
  SequenceKey s;
  s.what = KeyParse::Dropped;
  s.used = used;
  return s;
}

SequenceKey SeqIncomplete() {
  SequenceKey s;
  s.what = KeyParse::Incomplete;
  return s;
}

// A sequence that ended in its final byte: the key it names, if any.
SequenceKey Finished(size_t used, char final, std::string_view params) {
  SequenceKey s;
  s.what = KeyParse::Dropped;
  s.used = used;
  s.final = final;
  s.params = ParseParams(params);
  return s;
}

SequenceKey FinishCsi(std::string_view params, char final, size_t used) {
  SequenceKey s = Finished(used, final, params);
  if (s.params.priv) return s;
  s.mods = ModsOf(s.params);
  const int n = s.params.v[0];
  switch (final) {
    case '~': s.key = TildeKey(n); break;
    case '$': s.key = TildeKey(n); s.mods |= kModShift; break;   // rxvt
    case '^': s.key = TildeKey(n); s.mods |= kModCtrl; break;    // rxvt
    case '@': s.key = TildeKey(n); s.mods |= kModCtrl | kModShift; break;
    case 'Z': s.key = termkey::kBackTab; break;
    default: s.key = LetterKey(final); break;
  }
  if (s.key != termkey::kNone) s.what = KeyParse::Key;
  return s;
}

// b starts with ESC [ (or ESC ESC [: at is the index of "[").
SequenceKey DecodeCsi(std::string_view b, size_t at, bool timedOut) {
  size_t n = b.size();
  size_t i = at + 1;
  // Linux console F1..F5: ESC [ [ A..E.
  if (i < n && b[i] == '[') {
    if (i + 1 >= n) return timedOut ? SeqDropped(n) : SeqIncomplete();
    char f = b[i + 1];
    if (f < 'A' || f > 'E') return SeqDropped(i + 2);
    SequenceKey s;
    s.what = KeyParse::Key;
    s.used = i + 2;
    s.key = termkey::kF1 + (f - 'A');
    return s;
  }
  size_t p0 = i;
  while (i < n && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
  size_t p1 = i;
  while (i < n && b[i] >= 0x20 && b[i] <= 0x2F && b[i] != '$') ++i;
  if (i >= n) {
    if (timedOut || n > kMaxSequence) return SeqDropped(n);
    return SeqIncomplete();
  }
  char f = b[i];
  if (f == '$' || (f >= 0x40 && f <= 0x7E)) {
    if (p1 != i) return SeqDropped(i + 1);  // intermediates: not a key
    return FinishCsi(b.substr(p0, p1 - p0), f, i + 1);
  }
  return SeqDropped(i);  // cut short by a control byte: that byte starts anew
}

SequenceKey DecodeSs3(std::string_view b, size_t at, bool timedOut) {
  size_t n = b.size();
  size_t i = at + 1;
  size_t p0 = i;
  while (i < n && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) ++i;
  if (i >= n) {
    if (timedOut || n > kMaxSequence) return SeqDropped(n);
    return SeqIncomplete();
  }
  SequenceKey s = Finished(i + 1, b[i], b.substr(p0, i - p0));
  // Old xterm puts the modifier straight after O ("ESC O 2 P").
  const SequenceParams& p = s.params;
  s.mods = p.count == 1 && p.v[0] >= 2 ? ModsOfParam(p.v[0]) : ModsOf(p);
  s.key = LetterKey(s.final);
  if (s.key == termkey::kNone) s.ch = KeypadChar(s.final);
  if (s.key != termkey::kNone || s.ch) s.what = KeyParse::Key;
  return s;
}

// The PC key of a sequence; extraMods come from an Esc before it (rxvt's Alt).
KeyStep PcKey(const SequenceKey& s, int extraMods) {
  if (s.what == KeyParse::Incomplete) return Incomplete();
  if (s.what != KeyParse::Key) return Dropped(s.used);
  if (s.ch) return Made(s.used, std::string(1, s.ch));
  if (s.key == termkey::kBackTab) return Made(s.used, ExtKey(kScanShiftTab));
  return Made(s.used, Coded(s.key, s.mods | extraMods));
}

constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";
constexpr size_t kMaxPaste = 1 << 16;  // a longer paste is taken in pieces

// A bracketed paste (b starts with its opening sequence): one key holding
// the pasted characters, decoded as typed text (escape sequences inside
// are dropped). Waits for the closing sequence unless the Esc delay passed.
KeyStep DecodePaste(std::string_view b, bool timedOut) {
  size_t end = b.find(kPasteEnd, kPasteStart.size());
  size_t used;
  std::string_view body;
  if (end != std::string_view::npos) {
    body = b.substr(kPasteStart.size(), end - kPasteStart.size());
    used = end + kPasteEnd.size();
  } else if (timedOut || b.size() > kMaxPaste) {
    body = b.substr(kPasteStart.size());
    used = b.size();
  } else {
    return Incomplete();
  }
  std::string text, refused;
  while (!body.empty()) {
    KeyStep s = DecodeKey(body, true);
    if (s.used == 0) break;
    if (s.what == KeyParse::Key && s.key.size() == 1) text += s.key;
    if (s.what == KeyParse::Key && IsForeign(s.key) && refused.empty()) refused = ForeignText(s.key);
    body.remove_prefix(s.used);
  }
  return Made(used, PasteKey(text, refused));
}

KeyStep DecodeEscape(std::string_view b, bool timedOut) {
  // (A shorter start of the opening sequence waits as any CSI does.)
  if (b.substr(0, kPasteStart.size()) == kPasteStart) return DecodePaste(b, timedOut);
  size_t n = b.size();
  if (n == 1) return timedOut ? Made(1, kKeyEsc) : Incomplete();
  char c = b[1];
  if (c == '[' || c == 'O') {
    if (n == 2 && timedOut) {
      // Nothing followed: Alt + the character (Alt-O), or Esc then "[".
      if (c == 'O') return Made(2, ExtKey(AltScanCode('O')));
      return Made(1, kKeyEsc);
    }
    return PcKey(DecodeSequence(b, 1, timedOut), 0);
  }
  if (c == kEsc) {
    // ESC ESC [ ... is Alt + the key in rxvt; otherwise Esc twice.
    if (n == 2) return timedOut ? Made(1, kKeyEsc) : Incomplete();
    if (b[2] == '[' || b[2] == 'O') {
      if (n == 3) return timedOut ? Made(1, kKeyEsc) : Incomplete();
      return PcKey(DecodeSequence(b, 2, timedOut), kModAlt);
    }
    return Made(1, kKeyEsc);
  }
  if (c >= '0' && c <= '9') return Made(2, DigitFunctionKey(c));
  int scan = AltScanCode(c);
  if (scan) return Made(2, ExtKey(scan));
  return Made(1, kKeyEsc);  // the next byte is a key of its own
}

KeyStep DecodeUtf8(std::string_view b, bool timedOut) {
  auto u = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
  unsigned char lead = u(0);
  size_t need;
  char32_t cp;
  char32_t min;
  if (lead >= 0xC2 && lead <= 0xDF) { need = 2; cp = lead & 0x1F; min = 0x80; }
  else if (lead >= 0xE0 && lead <= 0xEF) { need = 3; cp = lead & 0x0F; min = 0x800; }
  else if (lead >= 0xF0 && lead <= 0xF4) { need = 4; cp = lead & 0x07; min = 0x10000; }
  else return Dropped(1);
  for (size_t i = 1; i < need; ++i) {
    if (i >= b.size()) return timedOut ? Dropped(b.size()) : Incomplete();
    if ((u(i) & 0xC0) != 0x80) return Dropped(i);
    cp = (cp << 6) | (u(i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return Dropped(need);
  // Only the letters reach the program as characters; any other character
  // is a key of its own that says which character it was.
  int byte = UnicodeToCp437Upper(cp);
  if (byte < 0 || !IsCp437Letter(static_cast<uint8_t>(byte)))
    return Made(need, ForeignKey(std::string(b.substr(0, need))));
  return Made(need, std::string(1, static_cast<char>(byte)));
}

}  // namespace

int AltScanCode(char c) {
  static const char kRowQ[] = "qwertyuiop";  // scan 16..25
  static const char kRowA[] = "asdfghjkl";   // 30..38
  static const char kRowZ[] = "zxcvbnm";     // 44..50
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (int i = 0; kRowQ[i]; ++i) if (kRowQ[i] == c) return 16 + i;
  for (int i = 0; kRowA[i]; ++i) if (kRowA[i] == c) return 30 + i;
  for (int i = 0; kRowZ[i]; ++i) if (kRowZ[i] == c) return 44 + i;
  if (c >= '1' && c <= '9') return 120 + (c - '1');
  if (c == '0') return 129;
  return 0;
}

int ModsOfParam(int m) { return m < 2 ? 0 : m - 1; }

SequenceKey DecodeSequence(std::string_view b, size_t at, bool timedOut) {
  return b[at] == '[' ? DecodeCsi(b, at, timedOut) : DecodeSs3(b, at, timedOut);
}

KeyStep DecodeKey(std::string_view b, bool timedOut) {
  if (b.empty()) return {};
  unsigned char c = static_cast<unsigned char>(b[0]);
  if (c == 0x1b) return DecodeEscape(b, timedOut);
  if (c >= 0x80) return DecodeUtf8(b, timedOut);
  if (c == 127) return Made(1, kKeyBackspace);
  if (c == 0) return Made(1, ExtKey(3));  // Ctrl-@ as the PC reports it
  return Made(1, std::string(1, static_cast<char>(c)));
}

void FeedBytes(KeyDecoder& d, std::string_view bytes) { d.pending.append(bytes); }

namespace {

// An Esc that came alone: a digit after it makes a function key, anything
// else is a key of its own after the Esc.
bool TakeLateEsc(KeyDecoder& d, bool timedOut, std::string& key) {
  if (d.pending.size() < 2 && !timedOut) return false;
  d.lateEsc = false;
  char next = d.pending.size() >= 2 ? d.pending[1] : 0;
  if (next >= '0' && next <= '9') {
    key = DigitFunctionKey(next);
    d.pending.erase(0, 2);
  } else {
    key = kKeyEsc;
    d.pending.erase(0, 1);
  }
  return true;
}

}  // namespace

bool NextKey(KeyDecoder& d, bool timedOut, std::string& key) {
  if (d.lateEsc) {
    if (!d.pending.empty() && d.pending[0] == kEsc) return TakeLateEsc(d, timedOut, key);
    d.lateEsc = false;
  }
  while (!d.pending.empty()) {
    KeyStep s = DecodeKey(d.pending, timedOut);
    if (s.what == KeyParse::Incomplete || s.what == KeyParse::Empty) return false;
    d.pending.erase(0, s.used);
    if (s.what == KeyParse::Key) {
      key = std::move(s.key);
      return true;
    }
  }
  return false;
}

bool SettleSequence(KeyDecoder& d, std::string& key) {
  if (NextKey(d, false, key)) return true;
  if (d.pending == std::string_view("\x1b", 1)) {
    d.lateEsc = true;
    return false;
  }
  return NextKey(d, true, key);
}

bool HasIncompletePrefix(const KeyDecoder& d) {
  if (d.lateEsc && !d.pending.empty() && d.pending[0] == kEsc) return d.pending.size() == 1;
  return !d.pending.empty() && DecodeKey(d.pending, false).what == KeyParse::Incomplete;
}

std::vector<std::string> DecodeAll(std::string_view bytes) {
  KeyDecoder d;
  FeedBytes(d, bytes);
  std::vector<std::string> keys;
  std::string k;
  while (NextKey(d, false, k) || NextKey(d, true, k)) keys.push_back(k);
  return keys;
}

}  // namespace ks
