// The follower of the shell's output for the last fresh repaint.
#include "resident/repaint_scan.h"

#include <string_view>

#include "resident/byte_words.h"

namespace ks {

namespace {

// Text, in any character set: a clear erases whatever it drew.
bool TextByte(unsigned char c) { return (c >= 0x20 && c != 0x7f) || c == '\r' || c == '\n' || c == '\t' || c == '\b'; }

// Colours, cursor moves and erases: none changes a mode, a margin, the
// character set or anything a clear and a move home leave in place.
bool RepaintFinal(unsigned char f) {
  switch (f) {
    case 'm': case 'H': case 'f': case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G': case 'd':
    case 'J': case 'K':
      return true;
    default:
      return false;
  }
}

// A sequence of the run that ended at i (its final byte).
void EndOfItem(RepaintScan& s, const char* q, size_t i) {
  using Kind = RepaintScan::Kind;
  char f = q[i];
  Kind kind = Kind::kNone;
  if (f == 'H' || f == 'f' || f == 'J') {
    std::string_view params(q + s.seqStart + 2, i - s.seqStart - 2);
    if (f != 'J' && (params.empty() || params == "1;1" || params == ";" || params == "1" || params == "1;"))
      kind = Kind::kHome;
    else if (f == 'J' && params == "2")
      kind = Kind::kClear;
  }
  if (kind != Kind::kNone && s.lastKind != Kind::kNone && s.lastKind != kind && s.lastEnd == s.seqStart)
    s.lastClear = s.lastStart;
  s.lastKind = kind;
  s.lastStart = s.seqStart;
  s.lastEnd = i + 1;
}

// Something that is no repaint output ended at i, with the parser back in
// plain text: the run starts after it.
void NewRun(RepaintScan& s, size_t i) {
  s.runStart = i + 1;
  s.lastClear = RepaintScan::kNone;
  s.lastKind = RepaintScan::Kind::kNone;
}

// Where the parser stands is not known for sure: no run starts until
// something ends in plain text again.
void Unknown(RepaintScan& s, size_t i) {
  NewRun(s, i);
  s.runStart = RepaintScan::kNone;
}

bool Final(unsigned char c) { return c >= 0x40 && c <= 0x7e; }
bool Cancel(unsigned char c) { return c == 0x18 || c == 0x1a; }

}  // namespace

void ScanRepaint(RepaintScan& s, const char* q, size_t end) {
  using At = RepaintScan::At;
  const auto* u = reinterpret_cast<const unsigned char*>(q);
  size_t i = s.next;
  for (; i < end; ++i) {
    unsigned char c = u[i];
    if (c == 0x1b && s.at == At::kText) {
      // A whole sequence of the run is taken at once.
      size_t j = i + 2;
      if (j < end && u[i + 1] == '[') {
        while (j < end && j - i <= 42 && ((u[j] >= '0' && u[j] <= '9') || u[j] == ';' || u[j] == ':')) ++j;
        if (j < end && Final(u[j]) && RepaintFinal(u[j]) && j - i <= 42) {
          s.seqStart = i;
          EndOfItem(s, q, j);
          i = j;
          continue;
        }
      }
    }
    if (c == 0x1b && s.at != At::kString && s.at != At::kStringEscape) {
      // Esc starts a sequence; one cut off by it leaves the parser in doubt.
      if (s.at != At::kText) Unknown(s, i);
      s.at = At::kEscape;
      s.seqStart = i;
      continue;
    }
    switch (s.at) {
      case At::kText:
        // Printable text passes eight bytes at a time, up to the first
        // other byte.
        if (end - i >= 8) {
          uint64_t hits = Unprintable(LoadWord(u + i));
          if (!hits) {
            i += 7;
            break;
          }
          size_t skip = FirstHit(hits);
          if (skip) {
            i += skip - 1;
            break;
          }
        }
        if (!TextByte(c)) NewRun(s, i);
        break;
      case At::kEscape:
        if (c == '[') {
          s.at = At::kSequence;
        } else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
          s.at = At::kString;
          s.stringBel = c == ']';
        } else if (c >= 0x20 && c <= 0x2f) {
          s.at = At::kEscapeMore;
        } else if (c >= 0x30 && c <= 0x7e) {
          s.at = At::kText;
          NewRun(s, i);
        } else {
          Unknown(s, i);
          s.at = Cancel(c) ? At::kText : At::kOther;
        }
        break;
      case At::kEscapeMore:
        if (c >= 0x30 && c <= 0x7e) {
          s.at = At::kText;
          NewRun(s, i);
        } else if (c < 0x20 || c > 0x7e) {
          Unknown(s, i);
          s.at = Cancel(c) ? At::kText : At::kOther;
        }
        break;
      case At::kSequence:
        if ((c >= '0' && c <= '9') || c == ';' || c == ':') break;  // a parameter
        if (Final(c)) {
          s.at = At::kText;
          if (RepaintFinal(c)) EndOfItem(s, q, i);
          else NewRun(s, i);
        } else if (Cancel(c)) {
          s.at = At::kText;
          NewRun(s, i);
        } else {
          // A private mark, an intermediate, a control or a byte of no
          // sequence inside: no repaint output; it ends at a final byte.
          Unknown(s, i);
          s.at = At::kOther;
        }
        break;
      case At::kOther:
        if (Final(c) || Cancel(c)) {
          s.at = At::kText;
          NewRun(s, i);
        }
        break;
      case At::kString:
        // A title (which BEL may end) or a device string; the run starts
        // again only after its end (a terminal that ends it sooner only
        // starts the run later).
        if (c == 0x07 && s.stringBel) {
          s.at = At::kText;
          NewRun(s, i);
        } else if (c == 0x1b) {
          s.at = At::kStringEscape;
        }
        break;
      case At::kStringEscape:
        if (c == '\\') {
          s.at = At::kText;
          NewRun(s, i);
        } else if (c != 0x1b) {
          s.at = At::kString;
        }
        break;
    }
  }
  s.next = i;
}

void DropFront(RepaintScan& s, size_t n) {
  auto back = [n](size_t& p) { p = p == RepaintScan::kNone ? p : p > n ? p - n : 0; };
  back(s.next);
  back(s.seqStart);
  back(s.lastStart);
  back(s.lastEnd);
  // A run or clear that began in the front now begins where the kept output does.
  back(s.runStart);
  if (s.lastClear != RepaintScan::kNone && s.lastClear < n) s.lastClear = RepaintScan::kNone;
  else back(s.lastClear);
}

size_t RepaintSequence(const char* q, size_t i, size_t end, char& final) {
  if (i + 2 >= end || q[i] != 0x1b || q[i + 1] != '[') return 0;
  size_t j = i + 2;
  while (j < end && ((q[j] >= '0' && q[j] <= '9') || q[j] == ';' || q[j] == ':')) ++j;
  if (j >= end) return 0;
  final = q[j];
  return j + 1 - i;
}

}  // namespace ks
