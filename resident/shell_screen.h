// A copy of the shell's screen (libvterm), fed all the shell's output, from
// which the terminal is repainted when the program pops down.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

#include "resident/alt_screen_watch.h"
#include "resident/mark_guard.h"
#include "resident/output_modes.h"
#include "resident/repaint_scan.h"

struct VTerm;
struct VTermScreen;

namespace ks {

struct ShellScreen {
  VTerm* vt = nullptr;
  VTermScreen* vs = nullptr;
  int rows = 25, cols = 80;
  // While popped up: lines that scroll off the top are kept for the repaint,
  // and the copy's answers to the shell's queries go back to the shell.
  bool poppedUp = false;
  std::deque<std::string> scrolledOff;
  size_t scrolledCount = 0;  // lines scrolled off since the last repaint, kept or not
  int rowAtPopUp = 0;        // the cursor's row as the program came up
  int answerFd = -1;
  // The shell's last glyph went into the last column and the cursor has not
  // moved since: the next character wraps first.
  bool wrapPending = false;
  int wrapRow = -1, wrapCol = -1;
  // Output waiting to be fed (the forwarding path never waits for the parser).
  std::string queue;
  size_t queueHead = 0;
  size_t scanAt = 0;     // how far the queue has been looked at for a run of lines
  size_t segStart = 0;   // where the run of text lines at its end begins
  size_t passedOver = 0; // bytes never parsed (for the tests)
  size_t parsed = 0;     // bytes handed to libvterm, ever
  RepaintScan repaint;   // the last fresh repaint in the queue
  MarkGuard guard;       // what the parser is spared
  std::string guarded;
  // The copy's alternate screen is made just before the parser meets the
  // first switch to it: a shell that never enters one leaves it unmade.
  bool altToMake = false;
  AltScreenWatch altWatch;

  ShellScreen() = default;
  ShellScreen(const ShellScreen&) = delete;
  ShellScreen& operator=(const ShellScreen&) = delete;
  ~ShellScreen();

  // The copy keeps a size libvterm handles, whatever the window says.
  static constexpr int kMinSize = 2;
  // Without an alternate screen in the terminal, the copy has none either.
  void Open(int rows, int cols, bool hasAltScreen = true);
  // Popped up or down (lines that scroll off are kept only while up).
  void SetPoppedUp(bool up);
  void Resize(int rows, int cols);
  // Queues output; the looks for runs of text lines and for the last fresh
  // repaint keep pace with it, so that a full queue is passed over without
  // a long pause in the forwarding.
  void Queue(const char* data, size_t n);
  size_t Queued() const { return queue.size() - queueHead; }
  // While popped down, a long run of text lines at the end of the queue (no
  // control but CR, LF, Tab and BS, no sequence but colours and erase-line)
  // only leaves its last lines on the screen: the lines before them are
  // passed over, all but their colour changes.
  // Only when no scroll region or origin mode is in force (plainScroll).
  void SkipPlainLines(bool plainScroll);
  // While popped down, with much queued: when the queue holds a clear of the
  // whole screen next to a move home, reached by nothing but text, colours,
  // cursor moves and erases, the parser starts there: the output before it
  // is passed over, all but its colour changes.
  void SkipToLastClear();
  void ScanQueue();
  // Feeds at most max queued bytes; Drain feeds them all.
  void Feed(size_t max);
  void Drain() { Feed(Queued()); }
  // With nothing queued: the queue's memory goes back to the system (true
  // when it held more than an empty queue keeps).
  bool GiveBack();
  // More memory is held for the queue than an empty one keeps.
  bool HoldsMemory() const { return queue.capacity() > kKeptQueue; }
  static constexpr size_t kKeptQueue = 64 * 1024;
  // Hands bytes to libvterm in bounded pieces.
  void Parse(const char* data, size_t n);
  // Called back by libvterm.
  void PushLine(std::string painted);
  void Answer(const char* s, size_t len);
  // The bytes that paint the terminal as the shell's screen stands (drained
  // first), with the lines that scrolled off while popped up pushed into
  // the terminal's history, and the shell's modes, region and cursor back.
  // On a terminal without an alternate screen the screen is cleared first.
  std::string Repaint(const OutputModes& m);
  // The bytes that give a terminal whose main screen came back as it was
  // (the program drew in its alternate screen) the shell's modes, region,
  // wrap and pen as they stand; the cursor is the terminal's own.
  // After more output while up than is held, over the terminal's main
  // screen: the terminal's own rows that such output scrolled away go to
  // its history first (the copy may not know them), then the repaint.
  std::string RepaintAfterFlood(const OutputModes& m);
  // Without placeCursor the cursor's row is where the terminal puts it
  // back, its column the copy's.
  std::string ResumeBytes(const OutputModes& m, bool placeCursor);
  // Puts the copy's cursor where the terminal says its own is (1-based),
  // drained first.
  void PlaceCursor(int row, int col);
  // The row and column (0-based) of the copy's cursor.
  std::pair<int, int> Cursor();
  // The bytes that put the cursor where the shell has it.
  std::string CursorBytes(const OutputModes& m);
  // A line waiting to wrap, written again at the cursor (found by its
  // column alone when relative), then the shell's pen and cursor visibility.
  std::string WrapAndPen(const OutputModes& m, bool relative);
};

}  // namespace ks
