// Follows the shell's output stream for what a terminal does not tell back:
// whether a sequence is half written, the scroll region, the private modes
// that programs set (cursor keys, keypad, mouse, bracketed paste, origin),
// the character set, and cursor-position queries awaiting their answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ks {

struct OutputModes {
  // What the terminal has been told.
  int scrollTop = 0, scrollBottom = 0;  // 0 0: the whole screen
  bool cursorKeys = false;       // DECCKM
  bool keypad = false;           // application keypad
  bool originMode = false;
  bool bracketedPaste = false;
  bool altScreen = false;        // 47, 1047 or 1049 set
  // The terminal has an alternate screen: without one a switch to it is
  // ignored, as the terminal ignores it.
  bool hasAltScreen = true;
  bool insertMode = false;       // IRM (CSI 4 h)
  // The pen's attributes that the screen copy does not hold, as the
  // shell's colour sequences last set them.
  bool dim = false, overline = false, conceal = false;
  bool cursorHidden = false;
  int mouseTracking = 0;         // 0, or 9, 1000, 1002, 1003
  bool mouseSgr = false, mouseUrxvt = false, mouseUtf8 = false;
  bool focusEvents = false;
  bool lineDrawingG0 = false, lineDrawingG1 = false, shiftedOut = false;
  int cprQueries = 0;            // cursor-position reports asked for, not yet seen

  // Parser state.
  enum class St : uint8_t { Ground, Esc, EscInter, Csi, String, StringEsc } st = St::Ground;
  bool stringBel = false;        // the string may end with BEL (OSC)
  char csiPrivate = 0;
  char escInter = 0;
  std::string params;

  bool AtBoundary() const { return st == St::Ground; }
};

// A cursor position report (ESC [ row ; col R) at the start of s: its
// length, 0 when s does not start with one.
size_t CursorReport(std::string_view s, int& row, int& col);

// Runs the bytes through the tracker.
void TrackOutput(OutputModes& m, const char* data, size_t n);
// The index just past the first sequence boundary at or after the start of
// data (0 when already at one): how much to pass on before stopping. n when
// no boundary is reached; m has then taken all n bytes.
size_t TrackToBoundary(OutputModes& m, const char* data, size_t n);

// Follows the colour sequence parameters p[0, n) (as in CSI p m) for the
// attributes kept in m.
void TrackPen(OutputModes& m, const char* p, size_t n);
// The SGR parameters (";2;53" and the like) of those attributes.
std::string PenExtras(const OutputModes& m);

// Bytes that put the terminal's modes back to plain ones before the
// program draws (the shell's own state is kept in m). On the main screen
// the cursor stays where it is, unless origin mode was on (its reset
// homes the cursor).
std::string PlainModesBytes(const OutputModes& m);
// Bytes that give the terminal back the shell's modes (scroll region
// excepted: it homes the cursor and is sent by the repaint).
std::string ShellModesBytes(const OutputModes& m);

}  // namespace ks
