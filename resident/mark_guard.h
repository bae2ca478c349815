// The shell's output on its way into the screen copy: combining marks
// beyond what a cell can hold are left out, and a multi-byte character cut
// by a control byte becomes a replacement character, as a terminal shows it.
//
// The copy appends every mark that follows a glyph to one growing buffer and
// looks for that buffer's end again at each control, so a long run of marks
// with controls between them costs it time in proportion to the square of
// the run; a cell shows only its first few marks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ks {

// Where the output stands: in text, or in an escape sequence or a string
// (a title, a device control), whose bytes are no glyphs.
enum class OutputAt : uint8_t { kText, kEscape, kEscapeMore, kControlSequence, kString };

struct MarkGuard {
  OutputAt at = OutputAt::kText;
  char held[6] = {};  // the bytes of a character still coming
  int heldLen = 0;
  int need = 0;       // its continuation bytes still to come
  int total = 0;      // its length once whole
  uint32_t cp = 0;
  int marks = 0;      // zero-width characters since the last glyph
};

// Marks kept after one glyph (a cell holds fewer).
inline constexpr int kMarksKept = 16;

// The bytes to hand the copy for the next piece of output: the piece itself
// when it needs no change, else out, filled here.
std::string_view GuardMarks(MarkGuard& g, const char* data, size_t n, std::string& out);

// A character of no width of its own (a combining mark, a joiner).
bool ZeroWidth(uint32_t cp);

}  // namespace ks
