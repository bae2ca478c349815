// Headless keys and the platform plumbing shared by the terminal and tests.
#include <cstdlib>

#include "platform/platform.h"

namespace ks {

std::string HeadlessKeys::Poll() {
  if (!queue.empty()) {
    std::string k = queue.front();
    queue.pop_front();
    return k;
  }
  // With the queue empty, idleBudget 2 gives two empty polls and then Esc on each later one, which
  // is what ends the loop in Wait().
  if (idleBudget <= 0) return "\x1b";
  --idleBudget;
  if (onEmptyPoll) onEmptyPoll();
  return "";
}

std::string HeadlessKeys::Wait() {
  while (true) {
    std::string k = Poll();
    if (!k.empty()) return k;
  }
}

std::string HeadlessKeys::WaitFor(int ms) {
  std::string k = Poll();
  // Nothing sleeps here; a key that onWait queues is returned by the next call, not this one.
  if (k.empty() && onWait) onWait(ms);
  return k;
}

void HeadlessKeys::Drain() { queue.clear(); }

// Each byte becomes a separate key, so a key of several bytes has to be put in the queue directly.
void HeadlessKeys::Type(std::string_view text) {
  for (char c : text) queue.emplace_back(1, c);
}

void InitHeadless(Platform& pf, KeySource& keys, Clock& clock) {
  pf.keys = &keys;
  pf.clock = &clock;
  pf.display = nullptr;
  pf.getenv = [](const std::string&) { return std::string(); };
  pf.files.getenv = pf.getenv;
}

void Sound(Platform& pf, int hz, int ticks) {
  (void)ticks;
  ++pf.sounds;
  pf.lastSoundHz = hz;
  if (pf.display) pf.display->Bell();
}

void FlushScreen(Platform& pf) {
  if (!pf.display) return;
  // The repaint request must come before Flush, and the flag stays set while there is no display.
  if (pf.files.terminalTouched) {
    pf.display->RepaintAll();
    pf.files.terminalTouched = false;
  }
  pf.display->Flush(pf.screen);
}

void FlushProgress(Platform& pf) {
  if (!pf.display) return;
  long long now = pf.clock ? pf.clock->ElapsedMs() : MonotonicMs();
  // A clock that has gone backwards flushes at once instead of blocking progress until it catches
  // up.
  if (now - pf.lastProgressMs < kProgressFlushMs && now >= pf.lastProgressMs) return;
  pf.lastProgressMs = now;
  FlushScreen(pf);
}

bool KeyPressedDuringRun(Platform& pf, long long& lastLook) {
  if (!pf.keys) return false;
  const long long now = pf.clock ? pf.clock->ElapsedMs() : MonotonicMs();
  // A negative lastLook makes the first call look immediately.
  if (lastLook >= 0 && now - lastLook < kKeyLookMs && now >= lastLook) return false;
  lastLook = now;
  // Poll takes the key out, so the caller learns only that one was pressed.
  return !pf.keys->Poll().empty();
}

int ShownRows(const Platform& pf) { return pf.display ? pf.display->ShownRows() : kRows; }

std::string WaitKey(Platform& pf) {
  FlushScreen(pf);
  return pf.keys->Wait();
}

std::string PollKey(Platform& pf) {
  FlushScreen(pf);
  return pf.keys->Poll();
}

std::string WaitKeyFor(Platform& pf, int ms) {
  FlushScreen(pf);
  return pf.keys->WaitFor(ms);
}

}  // namespace ks
