// The mark guard on the way into the screen copy.
#include "resident/mark_guard.h"

#include <locale.h>
#include <string.h>
#include <wchar.h>

namespace ks {

namespace {

constexpr char kReplacement[] = "\xef\xbf\xbd";

// A character's length from its first byte, as the copy decodes it (1 for
// one that stands alone).
int LeadLength(unsigned char c) {
  if (c < 0xc0) return 1;
  if (c < 0xe0) return 2;
  if (c < 0xf0) return 3;
  if (c < 0xf8) return 4;
  if (c < 0xfc) return 5;
  if (c < 0xfe) return 6;
  return 1;
}

// A whole character that the copy takes as a replacement character.
bool Invalid(uint32_t cp, int total) {
  static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
  if (cp < kLeast[total]) return true;  // overlong
  return (cp >= 0xd800 && cp <= 0xdfff) || cp == 0xfffe || cp == 0xffff;
}

void PassHeld(MarkGuard& g, std::string& out) {
  out.append(g.held, static_cast<size_t>(g.heldLen));
  g.heldLen = g.need = 0;
  g.marks = 0;  // the copy shows a replacement character for it
}

void Complete(MarkGuard& g, std::string& out) {
  bool mark = !Invalid(g.cp, g.total) && ZeroWidth(g.cp);
  if (!mark) {
    g.marks = 0;
  } else if (++g.marks > kMarksKept) {
    g.heldLen = g.need = 0;  // left out
    return;
  }
  out.append(g.held, static_cast<size_t>(g.heldLen));
  g.heldLen = g.need = 0;
}

bool AllAscii(const char* data, size_t n) {
  unsigned char any = 0;
  for (size_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(data[i]);
  return any < 0x80;
}

// Follows one byte below 0x80 through the escape sequences; true when it is
// a glyph.
bool Follow(MarkGuard& g, unsigned char c) {
  if (c == 0x1b) {
    g.at = OutputAt::kEscape;
    return false;
  }
  if (c == 0x18 || c == 0x1a) {  // cancels a sequence
    g.at = OutputAt::kText;
    return false;
  }
  if (c < 0x20) {
    if (c == 0x07 && g.at == OutputAt::kString) g.at = OutputAt::kText;
    return false;
  }
  switch (g.at) {
    case OutputAt::kText:
      return c != 0x7f;
    case OutputAt::kEscape:
      if (c == '[') g.at = OutputAt::kControlSequence;
      else if (c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X') g.at = OutputAt::kString;
      else if (c >= 0x20 && c <= 0x2f) g.at = OutputAt::kEscapeMore;
      else g.at = OutputAt::kText;
      return false;
    case OutputAt::kEscapeMore:
      if (c >= 0x30 && c <= 0x7e) g.at = OutputAt::kText;
      return false;
    case OutputAt::kControlSequence:
      if (c >= 0x40 && c <= 0x7e) g.at = OutputAt::kText;
      return false;
    case OutputAt::kString:
      return false;  // it ends with BEL or ESC backslash
  }
  return false;
}

// Where a piece of plain ASCII leaves the output: only its last escape
// sequence can still be open at its end.
void FollowEscapes(MarkGuard& g, const char* data, size_t n) {
  const void* esc = memrchr(data, 0x1b, n);
  size_t i = esc ? static_cast<size_t>(static_cast<const char*>(esc) - data) : 0;
  if (!esc && g.at == OutputAt::kText) return;
  for (; i < n; ++i) {
    Follow(g, static_cast<unsigned char>(data[i]));
    if (!esc && g.at == OutputAt::kText) return;
  }
}

}  // namespace

bool ZeroWidth(uint32_t cp) {
  if (cp < 0x300) return false;
  // The C library knows the widths in a UTF-8 locale, whatever the
  // process's own locale is.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (utf8 != static_cast<locale_t>(0)) {
    locale_t was = uselocale(utf8);
    int w = wcwidth(static_cast<wchar_t>(cp));
    uselocale(was);
    return w == 0;
  }
  // Without one: the blocks of combining marks.
  return (cp <= 0x36f) || (cp >= 0x1ab0 && cp <= 0x1aff) || (cp >= 0x1dc0 && cp <= 0x1dff) ||
         (cp >= 0x200b && cp <= 0x200f) || (cp >= 0x20d0 && cp <= 0x20ff) || (cp >= 0xfe00 && cp <= 0xfe0f) ||
         (cp >= 0xfe20 && cp <= 0xfe2f);
}

std::string_view GuardMarks(MarkGuard& g, const char* data, size_t n, std::string& out) {
  if (g.heldLen == 0 && g.marks == 0 && AllAscii(data, n)) {
    FollowEscapes(g, data, n);
    return {data, n};
  }
  out.clear();
  out.reserve(n + 8);
  for (size_t i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(data[i]);
    if (g.heldLen > 0) {
      if (c >= 0x80 && c < 0xc0) {
        g.held[g.heldLen++] = static_cast<char>(c);
        g.cp = g.cp << 6 | (c & 0x3fu);
        if (--g.need == 0) Complete(g, out);
        continue;
      }
      if (c < 0x20) {
        // Cut by a control: a replacement character, before the control.
        g.heldLen = g.need = 0;
        g.marks = 0;
        out += kReplacement;
      } else {
        PassHeld(g, out);
      }
    }
    if (g.at == OutputAt::kText && c >= 0x80) {
      int len = LeadLength(c);
      if (len > 1) {
        g.held[0] = static_cast<char>(c);
        g.heldLen = 1;
        g.need = len - 1;
        g.total = len;
        g.cp = c & (0x7fu >> len);
        continue;
      }
      g.marks = 0;  // a stray byte shows a replacement character
    } else if (Follow(g, c)) {
      g.marks = 0;
    }
    out += static_cast<char>(c);
  }
  return out;
}

}  // namespace ks
