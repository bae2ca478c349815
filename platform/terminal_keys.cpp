// Keys from the user's terminal: raw bytes read without blocking, decoded
// into PC keys, a lone Esc told from a sequence by a short delay and from
// Esc + digit (a function key) by a longer one; hang-up
// and termination requests are acted on here, in normal program context.
#include <algorithm>
#include <cerrno>
#include <utility>
#include <csignal>
#include <poll.h>
#include <unistd.h>

#include "platform/keys.h"
#include "platform/terminal_session.h"
#include "platform/terminal_signals.h"

namespace ks {

namespace {

// A sequence's bytes arrive together; a lone Esc is followed by nothing.
constexpr int kEscDelayMs = 25;
// A digit typed this soon after a lone Esc makes it a function key
// (Esc 1 = F1 .. Esc 0 = F10), so a lone Esc acts only once this has passed.
constexpr int kEscDigitMs = 300;

}  // namespace

long long TerminalKeys::Now() const { return pf && pf->clock ? pf->clock->ElapsedMs() : MonotonicMs(); }

bool TerminalKeys::ReadAvailable(int timeoutMs) {
  // The signal pipe wakes the wait for a hang-up, an end request or a
  // resize that arrives at any moment, even just before poll().
  struct pollfd p[2] = {{fd, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
  int n = poll(p, p[1].fd >= 0 ? 2 : 1, timeoutMs);
  if (n <= 0) return true;  // nothing, or a signal: the caller looks again
  if (p[1].fd >= 0 && p[1].revents) DrainSignalWake();
  if (p[0].revents & POLLIN) {
    char buf[256];
    ssize_t got = read(fd, buf, sizeof buf);
    if (got > 0) {
      if (!display->TooSmall()) FeedBytes(decoder_, std::string_view(buf, static_cast<size_t>(got)));
      return true;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    return false;
  }
  return (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

int TerminalKeys::PrefixWaitMs() {
  if (!prefixPending_) return 0;
  long long left = (decoder_.lateEsc ? kEscDigitMs : kEscDelayMs) - (Now() - prefixSince_);
  return left > 0 ? static_cast<int>(left) : 0;
}

bool TerminalKeys::Take(std::string& key) {
  if (NextKey(decoder_, false, key)) {
    prefixPending_ = false;
    return true;
  }
  if (!HasIncompletePrefix(decoder_)) {
    prefixPending_ = false;
    return false;
  }
  long long now = Now();
  if (!prefixPending_) {
    prefixPending_ = true;
    prefixSince_ = now;
  }
  // A clock that went back counts as every delay passed.
  long long waited = now >= prefixSince_ ? now - prefixSince_ : kEscDigitMs;
  if (waited < kEscDelayMs) return false;
  if (!decoder_.lateEsc && SettleSequence(decoder_, key)) {
    prefixPending_ = false;
    return true;
  }
  if (decoder_.lateEsc && waited < kEscDigitMs) return false;
  prefixPending_ = false;
  return NextKey(decoder_, true, key);
}

// After a hang-up or an end request the program stores its data and ends
// (pf.onHangup). Should that come back, every later read answers Esc so no
// key loop can hang on a terminal that is gone.
bool TerminalKeys::HandleSignals(std::string& key) {
  if (ending_) {
    key = kKeyEsc;
    return true;
  }
  if (PendingHangup()) {
    ending_ = true;
    pf->endRequested = true;
    if (!pf->onHangup) EndProgram(1);
    pf->onHangup();
    EndProgram(0);
  }
  if (display->Open()) FlushScreen(*pf);  // a resize redraws at once
  return false;
}

std::string TerminalKeys::Poll() {
  std::string key;
  if (HandleSignals(key)) return key;
  if (!ReadAvailable(0)) NoteHangup(SIGHUP);
  if (HandleSignals(key)) return key;
  if (display->TooSmall()) return std::string();
  if (Take(key)) return key;
  return std::string();
}

std::string TerminalKeys::Wait() {
  std::string key;
  while (true) {
    if (HandleSignals(key)) return key;
    if (!display->TooSmall() && Take(key)) return key;
    int timeout = prefixPending_ ? PrefixWaitMs() : -1;
    if (!ReadAvailable(timeout)) NoteHangup(SIGHUP);
  }
}

std::string TerminalKeys::WaitFor(int ms) {
  const long long until = Now() + (ms > 0 ? ms : 0);
  std::string key;
  while (true) {
    if (HandleSignals(key)) return key;
    if (!display->TooSmall() && Take(key)) return key;
    long long left = until - Now();
    if (left <= 0) return std::string();
    // Only a pending Esc shortens the wait: it becomes a key after the delay.
    int timeout = static_cast<int>(left);
    if (prefixPending_) timeout = std::min(timeout, PrefixWaitMs());
    if (!ReadAvailable(timeout)) NoteHangup(SIGHUP);
  }
}

std::string TerminalKeys::TakeUnread() {
  prefixPending_ = false;
  return std::exchange(decoder_.pending, std::string());
}

void TerminalKeys::Drain() {
  char buf[256];
  struct pollfd p = {fd, POLLIN, 0};
  while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    ssize_t got = read(fd, buf, sizeof buf);
    if (got > 0 || (got < 0 && errno == EINTR)) continue;
    NoteHangup(SIGHUP);
    break;
  }
  decoder_ = KeyDecoder{};
  prefixPending_ = false;
}

}  // namespace ks
