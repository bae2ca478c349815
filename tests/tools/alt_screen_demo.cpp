// A small full-screen program for the resident tests: takes the alternate
// screen, cursor-key and keypad application modes and a scroll region,
// draws in colours, and waits for "q" (which puts everything back).
#include <termios.h>
#include <unistd.h>

#include <string>

static void Out(const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = write(1, s.data() + done, s.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

int main() {
  termios old{};
  tcgetattr(0, &old);
  termios raw = old;
  cfmakeraw(&raw);
  tcsetattr(0, TCSANOW, &raw);
  Out("\x1b[?1049h\x1b[?1h\x1b=\x1b[2J\x1b[H");
  Out("\x1b[1;33;44m FULL SCREEN DEMO \x1b[0m");
  for (int r = 3; r <= 20; ++r)
    Out("\x1b[" + std::to_string(r) + ";" + std::to_string(r) + "H\x1b[3" + std::to_string(r % 8) +
        "mline " + std::to_string(r) + "\x1b[0m");
  Out("\x1b[7m\x1b[24;1Hreverse bottom line\x1b[0m");
  Out("\x1b[3;20r\x1b[10;5Hready");
  char c = 0;
  while (read(0, &c, 1) == 1 && c != 'q') {
  }
  Out("\x1b[r\x1b[?1l\x1b>\x1b[?1049l");
  tcsetattr(0, TCSANOW, &old);
  return 0;
}
