// The code page 437 character set as Unicode: the PC's glyphs for the control
// bytes and 127, and the upper half as glibc's iconv "CP437" converts it.
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ks {

// Byte 0 shows as a blank, as the PC's text screen does.
static const char32_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 32
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 40
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 48
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 56
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 64
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 72
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 80
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 88
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 96
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 104
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 112
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 120
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248
};

char32_t Cp437ToUnicode(uint8_t byte) { return kCp437[byte]; }

// Upper-half code points sorted for a binary search (built once).
static const std::array<std::pair<char32_t, uint8_t>, 128>& UpperHalfIndex() {
  static const std::array<std::pair<char32_t, uint8_t>, 128> index = [] {
    std::array<std::pair<char32_t, uint8_t>, 128> a{};
    // The code point comes first in the pair, so the sort orders by glyph and the byte is just
    // carried along.
    for (int b = 128; b < 256; ++b) a[b - 128] = {kCp437[b], static_cast<uint8_t>(b)};
    std::sort(a.begin(), a.end());
    return a;
  }();
  return index;
}

// Searches only bytes 128..255. The early return is a shortcut, as no glyph in that half lies
// below 0x80.
int UnicodeToCp437Upper(char32_t cp) {
  if (cp < 0x80) return -1;
  const auto& idx = UpperHalfIndex();
  // Byte 0 sorts before any byte in the index, so the search lands on the entry itself when the
  // code point is there: U+00A3 finds the pair with byte 156.
  auto it = std::lower_bound(idx.begin(), idx.end(), std::pair<char32_t, uint8_t>{cp, 0});
  if (it == idx.end() || it->first != cp) return -1;
  return it->second;
}

// Tries printable ASCII, then the upper half, then the pictures of 1..31 and 127. U+2191 gives 24
// and U+2302 gives 127, while a real control character such as U+000A gives -1. The loop starts at
// 1 because byte 0 shares its blank with 32.
int UnicodeToCp437(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
  int up = UnicodeToCp437Upper(cp);
  if (up >= 0) return up;
  for (int b = 1; b < 32; ++b)
    if (kCp437[b] == cp) return b;
  if (cp == kCp437[127]) return 127;
  return -1;
}

// The lead byte tells the length and each later byte carries six bits. U+00A3 takes the two-byte
// branch: 0xC0 | 2 is C2, and 0x80 | 0x23 is A3.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Cp437TextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Where char is signed, a byte above 127 is negative and would pass the test below as ASCII
    // without this cast.
    const auto b = static_cast<uint8_t>(c);
    if (b < 128) out += c;
    else AppendUtf8(out, Cp437ToUnicode(b));
  }
  return out;
}

// Length of the UTF-8 sequence at the front of s and its code point, or 0
// when s does not begin with a whole, shortest-form sequence.
static size_t Utf8At(std::string_view s, char32_t& cp) {
  if (s.empty()) return 0;
  const auto u = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = u(0);
  size_t need;
  char32_t min;
  if (lead < 0x80) { cp = lead; return 1; }
  // Leads C0 and C1 could only spell values below 0x80 in too many bytes, and F5 and up would pass
  // 0x10FFFF, so neither has a branch. min is the smallest value that needs the given length.
  if (lead >= 0xC2 && lead <= 0xDF) { need = 2; cp = lead & 0x1F; min = 0x80; }
  else if (lead >= 0xE0 && lead <= 0xEF) { need = 3; cp = lead & 0x0F; min = 0x800; }
  else if (lead >= 0xF0 && lead <= 0xF4) { need = 4; cp = lead & 0x07; min = 0x10000; }
  else return 0;
  // A sequence cut off by the end of the text counts as broken; this also keeps the loop below
  // within s.
  if (s.size() < need) return 0;
  for (size_t i = 1; i < need; ++i) {
    if ((u(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (u(i) & 0x3F);
  }
  // Catches what the lead byte can't show: E0 80 80 decodes to 0, below its min of 0x800.
  // Surrogates and values past 0x10FFFF, possible after F4, are refused too.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return need;
}

char32_t FirstCodePoint(std::string_view utf8) {
  char32_t cp = 0;
  // Utf8At may leave part of a value in cp when it fails, so its return value decides, not cp.
  return Utf8At(utf8, cp) ? cp : 0;
}

std::string HostName(std::string_view name) {
  bool above = false;
  for (size_t at = 0; at < name.size();) {
    char32_t cp = 0;
    const size_t n = Utf8At(name.substr(at), cp);
    // One broken sequence makes the whole name count as code page bytes, including any parts that
    // did decode. The single byte 9C is no lead byte, so such a name turns into "£".
    if (n == 0) return Cp437TextToUtf8(name);
    above = above || n > 1;
    at += n;
  }
  // A plain ASCII name takes the conversion branch, which leaves it unchanged.
  return above ? std::string(name) : Cp437TextToUtf8(name);
}

// Empty text is valid, since the loop finds nothing to refuse.
bool ValidUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    char32_t cp = 0;
    const size_t n = Utf8At(text.substr(at), cp);
    if (n == 0) return false;
    at += n;
  }
  return true;
}

namespace {

// The letters of Latin-1 written as a base letter and a combining mark, as
// text copied from PDFs or macOS file names holds them: base, mark, letter.
struct Composed {
  char32_t base, mark, letter;
};
// ComposedByte scans the whole list for an exact pair, so the order of entries doesn't matter.
// Letters the code page lacks are listed too, and fail later in UnicodeToCp437.
constexpr Composed kComposed[] = {
    {U'A', 0x0300, 0x00C0}, {U'A', 0x0301, 0x00C1}, {U'A', 0x0302, 0x00C2}, {U'A', 0x0303, 0x00C3}, {U'A', 0x0308, 0x00C4},
    {U'A', 0x030A, 0x00C5}, {U'C', 0x0327, 0x00C7}, {U'E', 0x0300, 0x00C8}, {U'E', 0x0301, 0x00C9}, {U'E', 0x0302, 0x00CA},
    {U'E', 0x0308, 0x00CB}, {U'I', 0x0300, 0x00CC}, {U'I', 0x0301, 0x00CD}, {U'I', 0x0302, 0x00CE}, {U'I', 0x0308, 0x00CF},
    {U'N', 0x0303, 0x00D1}, {U'O', 0x0300, 0x00D2}, {U'O', 0x0301, 0x00D3}, {U'O', 0x0302, 0x00D4}, {U'O', 0x0303, 0x00D5},
    {U'O', 0x0308, 0x00D6}, {U'U', 0x0300, 0x00D9}, {U'U', 0x0301, 0x00DA}, {U'U', 0x0302, 0x00DB}, {U'U', 0x0308, 0x00DC},
    {U'Y', 0x0301, 0x00DD}, {U'a', 0x0300, 0x00E0}, {U'a', 0x0301, 0x00E1}, {U'a', 0x0302, 0x00E2}, {U'a', 0x0303, 0x00E3},
    {U'a', 0x0308, 0x00E4}, {U'a', 0x030A, 0x00E5}, {U'c', 0x0327, 0x00E7}, {U'e', 0x0300, 0x00E8}, {U'e', 0x0301, 0x00E9},
    {U'e', 0x0302, 0x00EA}, {U'e', 0x0308, 0x00EB}, {U'i', 0x0300, 0x00EC}, {U'i', 0x0301, 0x00ED}, {U'i', 0x0302, 0x00EE},
    {U'i', 0x0308, 0x00EF}, {U'n', 0x0303, 0x00F1}, {U'o', 0x0300, 0x00F2}, {U'o', 0x0301, 0x00F3}, {U'o', 0x0302, 0x00F4},
    {U'o', 0x0303, 0x00F5}, {U'o', 0x0308, 0x00F6}, {U'u', 0x0300, 0x00F9}, {U'u', 0x0301, 0x00FA}, {U'u', 0x0302, 0x00FB},
    {U'u', 0x0308, 0x00FC}, {U'y', 0x0301, 0x00FD}, {U'y', 0x0308, 0x00FF}};

bool CombiningMark(char32_t cp) { return cp >= 0x300 && cp <= 0x36F; }

// The code page byte of base + mark, or -1 when the code page lacks it.
int ComposedByte(char32_t base, char32_t mark) {
  // "u" with U+0308 finds U+00FC and gives byte 129. "A" with U+0300 finds U+00C0, which has no
  // byte, so the result is -1 just as for a pair that isn't listed.
  for (const Composed& c : kComposed)
    if (c.base == base && c.mark == mark) return UnicodeToCp437(c.letter);
  return -1;
}

}  // namespace

// Decodes one character at a time and keeps the last one open, because a combining mark comes
// after its letter and must change a byte already written. replaced is added to, not reset, so the
// caller sets its starting value.
std::string Utf8ToCp437Text(std::string_view utf8, int* replaced) {
  std::string out;
  const auto replace = [&] {
    out += '?';
    if (replaced) ++*replaced;
  };
  // The character the last byte of out came from, while a mark may still
  // join it; 0 after a "?" (whose marks belong to what it replaced).
  char32_t open = 0;
  for (size_t at = 0; at < utf8.size();) {
    char32_t cp = 0;
    const size_t n = Utf8At(utf8.substr(at), cp);
    // A broken byte moves on by one only, so decoding picks up again at the next good character.
    // Each such byte gets its own "?".
    at += n == 0 ? 1 : n;
    if (n != 0 && CombiningMark(cp)) {
      if (open != 0) {
        const int b = ComposedByte(open, cp);
        // Overwrites the letter's byte instead of adding one, so letter and mark end as a single
        // character. "A" with U+0300 becomes one "?", counted once by the next line.
        out.back() = b >= 0 && IsTextByte(static_cast<uint8_t>(b)) ? static_cast<char>(b) : '?';
        if (out.back() == '?' && replaced) ++*replaced;
        // A letter takes one mark at most. A second mark finds open at 0: after a joined letter it
        // adds a "?", after a "?" it is dropped without being counted.
        open = 0;
      } else if (out.empty() || out.back() != '?') {
        replace();
      }
      continue;
    }
    const int b = n == 0 ? -1 : UnicodeToCp437(cp);
    // UnicodeToCp437 also finds the control pictures, the shaded block and the ditto dot, which
    // text may not hold. U+2191 gives 24 and so becomes "?".
    if (b >= 0 && IsTextByte(static_cast<uint8_t>(b))) {
      out += static_cast<char>(b);
      // Keeps the code point, not the byte, because kComposed is keyed by code points.
      open = cp;
    } else {
      replace();
      open = 0;
    }
  }
  return out;
}

// The same conversion for callers that don't need the count of replaced characters.
std::string HostTextToCp437(std::string_view utf8) { return Utf8ToCp437Text(utf8, nullptr); }

}  // namespace ks
