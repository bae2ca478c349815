// The platform of a run on this machine before (or without) a terminal:
// system clock, process environment, and keys that only ever answer Esc.
#include <cstdlib>

#include "platform/keys.h"
#include "platform/terminal.h"
#include "platform/terminal_session.h"
#include "platform/terminal_signals.h"

namespace ks {

namespace {

// Nothing can be typed without a terminal: every read answers Esc, so any
// key loop ends instead of hanging.
struct NoTerminalKeys : KeySource {
  std::string Poll() override { return kKeyEsc; }
  std::string Wait() override { return kKeyEsc; }
  void Drain() override {}
};

std::string ProcessEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? std::string(v) : std::string();
}

}  // namespace

KeySource& NoTerminalKeySource() {
  static NoTerminalKeys keys;
  return keys;
}

void InitSystemPlatform(Platform& pf) {
  static SystemClock clock;
  pf.clock = &clock;
  pf.keys = &NoTerminalKeySource();
  pf.display = nullptr;
  pf.getenv = ProcessEnv;
  pf.files.getenv = ProcessEnv;
  pf.beginEnd = HoldEndRequests;
}

}  // namespace ks
