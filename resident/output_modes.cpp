// The byte-wise follower of the shell's output.
#include "resident/output_modes.h"

#include "resident/byte_words.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace ks {

namespace {

std::vector<long> Numbers(const std::string& params) {
  std::vector<long> out;
  long v = 0;
  bool any = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      if (v < 100000) v = v * 10 + (c - '0');
      any = true;
    } else if (c == ';' || c == ':') {
      out.push_back(any ? v : 0);
      v = 0;
      any = false;
    }
  }
  out.push_back(any ? v : 0);
  return out;
}

void SetPrivate(OutputModes& m, long mode, bool on) {
  switch (mode) {
    case 1: m.cursorKeys = on; break;
    case 6: m.originMode = on; break;
    case 25: m.cursorHidden = !on; break;
    case 47: case 1047: case 1049:
      if (m.hasAltScreen) m.altScreen = on;
      break;
    case 9: case 1000: case 1002: case 1003: m.mouseTracking = on ? static_cast<int>(mode) : 0; break;
    case 1004: m.focusEvents = on; break;
    case 1005: m.mouseUtf8 = on; break;
    case 1006: m.mouseSgr = on; break;
    case 1015: m.mouseUrxvt = on; break;
    case 2004: m.bracketedPaste = on; break;
    default: break;
  }
}

void Reset(OutputModes& m) {
  OutputModes fresh;
  fresh.cprQueries = m.cprQueries;
  fresh.hasAltScreen = m.hasAltScreen;
  m = fresh;
}

// The final bytes of the control sequences followed here.
bool SetsMode(char final) { return final == 'h' || final == 'l' || final == 'r' || final == 'n' || final == 'p'; }

void EndCsi(OutputModes& m, char final) {
  if (final == 'm' && m.csiPrivate == 0) {
    TrackPen(m, m.params.data(), m.params.size());
    return;
  }
  // Cursor moves, most of what a flood holds after colours, change no mode.
  if (!SetsMode(final)) return;
  std::vector<long> p = Numbers(m.params);
  if (m.csiPrivate == 0 && (final == 'h' || final == 'l')) {
    for (long mode : p)
      if (mode == 4) m.insertMode = final == 'h';
  } else if (m.csiPrivate == '?' && (final == 'h' || final == 'l')) {
    for (long mode : p) SetPrivate(m, mode, final == 'h');
  } else if (m.csiPrivate == 0 && final == 'r') {
    m.scrollTop = p.size() >= 1 ? static_cast<int>(p[0]) : 0;
    m.scrollBottom = p.size() >= 2 ? static_cast<int>(p[1]) : 0;
  } else if (final == 'n' && p.size() == 1 && p[0] == 6 && (m.csiPrivate == 0 || m.csiPrivate == '?')) {
    ++m.cprQueries;
  } else if (m.csiPrivate == '!' && final == 'p') {
    Reset(m);  // soft reset (DECSTR)
  }
}

// One byte outside the ground state.
void Step(OutputModes& m, unsigned char c) {
  using St = OutputModes::St;
  switch (m.st) {
    case St::Ground:
      if (c == 0x1b) m.st = St::Esc;
      else if (c == 0x0e) m.shiftedOut = true;
      else if (c == 0x0f) m.shiftedOut = false;
      return;
    case St::Esc:
      if (c == '[') {
        m.st = St::Csi;
        m.params.clear();
        m.csiPrivate = 0;
      } else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
        m.st = St::String;
        m.stringBel = c == ']';
      } else if (c >= 0x20 && c <= 0x2f) {
        m.st = St::EscInter;
        m.escInter = static_cast<char>(c);
      } else {
        if (c == '=') m.keypad = true;
        else if (c == '>') m.keypad = false;
        else if (c == 'c') Reset(m);
        m.st = c == 0x1b ? St::Esc : St::Ground;
      }
      return;
    case St::EscInter:
      if (c >= 0x20 && c <= 0x2f) return;
      if (m.escInter == '(') m.lineDrawingG0 = c == '0';
      else if (m.escInter == ')') m.lineDrawingG1 = c == '0';
      m.st = c == 0x1b ? St::Esc : St::Ground;
      return;
    case St::Csi:
      if (c >= 0x30 && c <= 0x3f) {
        if ((c == '?' || c == '>' || c == '<' || c == '=') && m.params.empty() && m.csiPrivate == 0)
          m.csiPrivate = static_cast<char>(c);
        else if (m.params.size() < 64)
          m.params += static_cast<char>(c);
        return;
      }
      if (c >= 0x20 && c <= 0x2f) {
        if (c == '!' && m.params.empty()) m.csiPrivate = '!';
        return;
      }
      if (c >= 0x40 && c <= 0x7e) EndCsi(m, static_cast<char>(c));
      if (c == 0x1b) {
        m.st = St::Esc;
        return;
      }
      if (c >= 0x40 || c == 0x18 || c == 0x1a) m.st = St::Ground;
      return;  // other control bytes act inside a sequence and leave it open
    case St::String:
      if (c == 0x1b) m.st = St::StringEsc;
      else if ((c == 0x07 && m.stringBel) || c == 0x18 || c == 0x1a) m.st = St::Ground;
      return;
    case St::StringEsc:
      m.st = c == '\\' ? St::Ground : St::String;
      return;
  }
}

// The first Esc, SO or SI at or after p (end when there is none): text is
// passed over eight bytes at a time.
const unsigned char* NextInGround(const unsigned char* p, const unsigned char* end) {
  for (; end - p >= 8; p += 8) {
    uint64_t w = LoadWord(p);
    // SO and SI are alike but for the lowest bit.
    uint64_t hits = BytesOf(w, 0x1b) | ZeroBytes((w ^ (0x0e * kByteOnes)) & (0xfe * kByteOnes));
    if (hits) return p + FirstHit(hits);
  }
  while (p < end && *p != 0x1b && *p != 0x0e && *p != 0x0f) ++p;
  return p;
}

}  // namespace

size_t CursorReport(std::string_view s, int& row, int& col) {
  if (s.size() < 6 || s[0] != 0x1b || s[1] != '[') return 0;
  size_t i = 2;
  long v[2] = {0, 0};
  for (int part = 0; part < 2; ++part) {
    size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - from < 5) v[part] = v[part] * 10 + (s[i++] - '0');
    if (i == from || i >= s.size() || s[i] != (part == 0 ? ';' : 'R')) return 0;
    ++i;
  }
  row = static_cast<int>(v[0]);
  col = static_cast<int>(v[1]);
  return i;
}

void TrackPen(OutputModes& m, const char* p, size_t n) {
  // Parameters are groups between semicolons, each a number with its
  // sub-parameters after colons; 38, 48 and 58 in the semicolon form take
  // the next two or four groups as their colour.
  size_t i = 0;
  int skip = 0;
  int extended = 0;  // the colour group seen last: 38, 48 or 58, awaiting its kind
  do {
    long v = 0;
    bool sub = false;
    while (i < n && p[i] != ';') {
      if (p[i] == ':') sub = true;
      else if (!sub && p[i] >= '0' && p[i] <= '9' && v < 100000) v = v * 10 + (p[i] - '0');
      ++i;
    }
    ++i;  // past the semicolon (or the end)
    if (extended) {
      skip = v == 5 ? 1 : v == 2 ? 3 : 0;
      extended = 0;
      continue;
    }
    if (skip > 0) {
      --skip;
      continue;
    }
    switch (v) {
      case 0: m.dim = m.overline = m.conceal = false; break;
      case 2: m.dim = true; break;
      case 22: m.dim = false; break;
      case 8: m.conceal = true; break;
      case 28: m.conceal = false; break;
      case 53: m.overline = true; break;
      case 55: m.overline = false; break;
      case 38: case 48: case 58:
        if (!sub) extended = 1;
        break;
      default: break;
    }
  } while (i <= n);
}

std::string PenExtras(const OutputModes& m) {
  std::string s;
  if (m.dim) s += ";2";
  if (m.conceal) s += ";8";
  if (m.overline) s += ";53";
  return s;
}

void TrackOutput(OutputModes& m, const char* data, size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  const unsigned char* end = p + n;
  while (p < end) {
    if (m.st == OutputModes::St::Ground) {
      // Plain text is skipped in bulk; only Esc, SO and SI matter here.
      p = NextInGround(p, end);
      if (p == end) break;
      // A whole control sequence that sets no mode (colours, cursor moves)
      // is passed over at once.
      const unsigned char* q = p + 2;
      if (*p == 0x1b && q <= end && p[1] == '[') {
        while (q < end && *q >= 0x30 && *q <= 0x3f) ++q;
        if (q < end && *q >= 0x40 && *q <= 0x7e && !SetsMode(static_cast<char>(*q))) {
          if (*q == 'm' && (q == p + 2 || p[2] < 0x3c))
            TrackPen(m, reinterpret_cast<const char*>(p + 2), static_cast<size_t>(q - p - 2));
          p = q + 1;
          continue;
        }
      }
    }
    Step(m, *p++);
  }
}

size_t TrackToBoundary(OutputModes& m, const char* data, size_t n) {
  if (m.AtBoundary()) return 0;
  for (size_t i = 0; i < n; ++i) {
    Step(m, static_cast<unsigned char>(data[i]));
    if (m.AtBoundary()) return i + 1;
  }
  return n;
}

std::string PlainModesBytes(const OutputModes& m) {
  // Region and origin mode home the cursor: they go while the alternate
  // screen is still in, so that leaving it gives the main screen its own
  // cursor back.
  std::string s;
  if (m.altScreen) {
    s += "\x1b[r";
    if (m.originMode) s += "\x1b[?6l";
    s += "\x1b[?1049l";
  } else {
    // On the main screen the cursor stays where the shell left it.
    if (m.scrollTop || m.scrollBottom) s += "\x1b" "7\x1b[r\x1b" "8";
    if (m.originMode) s += "\x1b[?6l";
  }
  if (m.insertMode) s += "\x1b[4l";
  if (m.cursorKeys) s += "\x1b[?1l";
  if (m.keypad) s += "\x1b>";
  if (m.mouseTracking) s += "\x1b[?" + std::to_string(m.mouseTracking) + "l";
  if (m.mouseSgr) s += "\x1b[?1006l";
  if (m.mouseUrxvt) s += "\x1b[?1015l";
  if (m.mouseUtf8) s += "\x1b[?1005l";
  if (m.focusEvents) s += "\x1b[?1004l";
  if (m.bracketedPaste) s += "\x1b[?2004l";
  s += "\x1b(B\x1b)B\x0f\x1b[0m\x1b[?25h";
  return s;
}

std::string ShellModesBytes(const OutputModes& m) {
  std::string s;
  if (m.originMode) s += "\x1b[?6h";
  if (m.insertMode) s += "\x1b[4h";
  if (m.cursorKeys) s += "\x1b[?1h";
  if (m.keypad) s += "\x1b=";
  if (m.mouseTracking) s += "\x1b[?" + std::to_string(m.mouseTracking) + "h";
  if (m.mouseSgr) s += "\x1b[?1006h";
  if (m.mouseUrxvt) s += "\x1b[?1015h";
  if (m.mouseUtf8) s += "\x1b[?1005h";
  if (m.focusEvents) s += "\x1b[?1004h";
  if (m.bracketedPaste) s += "\x1b[?2004h";
  if (m.lineDrawingG0) s += "\x1b(0";
  if (m.lineDrawingG1) s += "\x1b)0";
  if (m.shiftedOut) s += "\x0e";
  return s;
}

}  // namespace ks
