// Follows the shell's output for the last point from which a repaint starts
// afresh: a clear of the whole screen next to a move of the cursor home,
// with nothing between it and an earlier point where the parser stood in
// plain text but text, colours, cursor moves and erases. What lies between
// those two points only leaves its colours behind.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ks {

struct RepaintScan {
  static constexpr size_t kNone = static_cast<size_t>(-1);
  // Where the scan stands (positions count from the start of the output
  // kept, and move back when its front is let go).
  enum class At : uint8_t { kText, kEscape, kEscapeMore, kSequence, kOther, kString, kStringEscape } at = At::kText;
  size_t next = 0;         // the first byte not yet looked at
  size_t runStart = 0;     // where the run of repaint output at the end begins (kNone: not yet known)
  size_t lastClear = kNone;  // the last clear and home within that run
  // The sequence being read, and the last one read in the run.
  size_t seqStart = 0;
  bool stringBel = false;  // the string is a title, which BEL may end
  enum class Kind : uint8_t { kNone, kHome, kClear } lastKind = Kind::kNone;
  size_t lastStart = 0, lastEnd = 0;
};

// Looks at the bytes from s.next up to end of the output q.
void ScanRepaint(RepaintScan& s, const char* q, size_t end);
// The front of the output up to n is let go.
void DropFront(RepaintScan& s, size_t n);
// The length of the control sequence of the run at i (Esc [ digits final)
// with its final byte, or 0 when none ends before end.
size_t RepaintSequence(const char* q, size_t i, size_t end, char& final);

}  // namespace ks
