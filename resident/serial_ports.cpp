// Watching the ring indicator of a serial line.
#include "resident/serial_ports.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace ks {

std::string SerialDevice(int port, const std::function<std::string(const std::string&)>& getenv) {
  std::string name = "KESTRUNE_COM" + std::to_string(port);
  std::string dev = getenv ? getenv(name) : std::string();
  return dev.empty() ? "/dev/ttyS" + std::to_string(port - 1) : dev;
}

int OpenModemLines(const std::string& device) {
  int fd = open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  int lines = 0;
  serial_struct ser{};
  if (ioctl(fd, TIOCMGET, &lines) != 0 || ioctl(fd, TIOCGSERIAL, &ser) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

namespace {

// The signal that ends a waiter's TIOCMIWAIT: caught by a handler that does
// nothing and without SA_RESTART, so the wait returns EINTR.
int WakeSignal() { return SIGRTMIN; }
void Nothing(int) {}

}  // namespace

void SerialModems::Watch(int port, int openedFd) {
  // Set before any waiter can be sent the signal.
  struct sigaction sa{};
  sa.sa_handler = Nothing;
  sigemptyset(&sa.sa_mask);
  sigaction(WakeSignal(), &sa, nullptr);
  if (port < 1 || port > 4) return;
  if (fd[port] >= 0) close(fd[port]);
  fd[port] = openedFd;
  serial_icounter_struct ic{};
  lastCount[port] = ioctl(openedFd, TIOCGICOUNT, &ic) == 0 ? ic.rng : 0;
  int lines = 0;
  lastOn[port] = ioctl(openedFd, TIOCMGET, &lines) == 0 && (lines & TIOCM_RI);
}

bool SerialModems::Rang(int port) {
  if (port < 1 || port > 4 || fd[port] < 0) return false;
  bool rang = false;
  serial_icounter_struct ic{};
  if (ioctl(fd[port], TIOCGICOUNT, &ic) == 0) {
    rang = ic.rng != lastCount[port];
    lastCount[port] = ic.rng;
  }
  int lines = 0;
  bool on = ioctl(fd[port], TIOCMGET, &lines) == 0 && (lines & TIOCM_RI);
  if (on && !lastOn[port]) rang = true;
  lastOn[port] = on;
  return rang;
}


void SerialModems::PrepareWaiter() {
  // Only the wake signal reaches this thread; the kernel's own signals stay
  // with its signalfd.
  sigset_t only;
  sigfillset(&only);
  sigdelset(&only, WakeSignal());
  pthread_sigmask(SIG_SETMASK, &only, nullptr);
}

ModemWait SerialModems::WaitForChange(int port) {
  if (port < 1 || port > 4 || fd[port] < 0) return ModemWait::Unsupported;
  if (ioctl(fd[port], TIOCMIWAIT, TIOCM_RNG) == 0) return ModemWait::Changed;
  // ENOTTY, EINVAL, EIO: a driver without the wait (a USB adapter, a line
  // that went away); the line is read each tick instead.
  return errno == EINTR ? ModemWait::Interrupted : ModemWait::Unsupported;
}

void SerialModems::Interrupt(std::thread& waiter) {
  pthread_kill(waiter.native_handle(), WakeSignal());
}

void SerialModems::CloseAll() {
  for (int p = 1; p <= 4; ++p) {
    if (fd[p] >= 0) close(fd[p]);
    fd[p] = -1;
  }
}

}  // namespace ks
