// Follows the shell's output stream for what a terminal does not tell back:
// whether a sequence is half written, the scroll region, the private modes
// that programs set (cursor keys, keypad, mouse, bracketed paste, origin),
// the character set, and cursor-position queries awaiting their answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ks {

struct OutputModes {
  // What the terminal has been told.
  int scrollTop = 0, scrollBottom = 0;  // 0 0: the whole screen
  bool cursorKeys = false;       // DECCKM
  bool keypad = false;           // application keypad
  bool originMode = false;
  bool bracketedPaste = false;
  bool altScreen = false;        // 47, 1047 or 1049 set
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

// Runs the bytes through the tracker.
void TrackOutput(OutputModes& m, const char* data, size_t n);
// The index just past the first sequence boundary at or after the start of
// data (0 when already at one): how much to pass on before stopping. n when
// no boundary is reached; m has then taken all n bytes.
size_t TrackToBoundary(OutputModes& m, const char* data, size_t n);

// Bytes that put the terminal's modes back to plain ones before the
// program draws (the shell's own state is kept in m). Out of the alternate
// screen the cursor is where the main screen had it.
std::string PlainModesBytes(const OutputModes& m);
// Bytes that give the terminal back the shell's modes (scroll region
// excepted: it homes the cursor and is sent by the repaint).
std::string ShellModesBytes(const OutputModes& m);

}  // namespace ks
