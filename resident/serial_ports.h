// The serial devices whose ring indicator can pop the program up.
#pragma once

#include <functional>
#include <string>

#include "resident/wake.h"

namespace ks {

// The device of port 1..4: KESTRUNE_COMn, else /dev/ttyS0..3.
std::string SerialDevice(int port, const std::function<std::string(const std::string&)>& getenv);
// Opens the device for watching its modem lines (read only, never as the
// controlling terminal, never waiting); -1 when it cannot be opened or is
// not a serial line (a pty or /dev/null is not).
int OpenModemLines(const std::string& device);

// The modem lines of the watched ports: a ring is a new count of the
// driver's ring counter, or the indicator coming on.
struct SerialModems : ModemSource {
  int fd[5] = {-1, -1, -1, -1, -1};
  int lastCount[5] = {};
  bool lastOn[5] = {};
  bool Rang(int port) override;
  // TIOCMIWAIT on the ring indicator; a signal of its own interrupts it.
  ModemWait WaitForChange(int port) override;
  void Interrupt(std::thread& waiter) override;
  void PrepareWaiter() override;
  void Watch(int port, int openedFd);
  void CloseAll();
};

}  // namespace ks
