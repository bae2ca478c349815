// A small terminal program for the pseudo-terminal harness test: draws a
// frame in colours and code page 437 glyphs and echoes the PC key codes it
// receives. Keys: Esc ends (status 3), "i"/"o" insert/overwrite cursor,
// "h" hides the cursor, "b" rings the bell, "s" runs the shell, "!" aborts,
// "#" faults.
// SIGTERM or SIGHUP ends through the hang-up hook (status 4, writes "hangup").
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/terminal.h"

using namespace ks;

static void DrawFrame(Screen& s) {
  SetColor(s, 7, 1);
  Cls(s);
  std::string top = "\xC9" + std::string(78, '\xCD') + "\xBB";
  std::string mid = "\xBA" + std::string(78, ' ') + "\xBA";
  std::string bottom = "\xC8" + std::string(78, '\xCD') + "\xBC";
  Locate(s, 1, 1);
  Print(s, top);
  for (int r = 2; r <= 24; ++r) {
    Locate(s, r, 1);
    Print(s, mid);
  }
  Locate(s, 25, 1);
  Print(s, bottom);
  SetColor(s, 14, 1);
  Locate(s, 2, 3);
  Print(s, "pty demo");
  SetColor(s, 15, 4);
  Locate(s, 4, 3);
  Print(s, std::string("arrows \x18\x19\x1A\x1B\x12 home \x7F"));
  SetColor(s, 12 + 16, 0);
  Locate(s, 5, 3);
  Print(s, "blink");
  SetColor(s, 7, 1);
}

static std::string KeyText(const std::string& k) {
  if (k.size() == 2 && k[0] == '\0') return "0 " + std::to_string(static_cast<unsigned char>(k[1]));
  return std::to_string(static_cast<unsigned char>(k[0]));
}

int main(int argc, char** argv) {
  Platform pf;
  InitSystemPlatform(pf);
  std::string error;
  if (!OpenTerminal(pf, error)) {
    std::fprintf(stderr, "pty_demo: %s\n", error.c_str());
    return 2;
  }
  pf.onHangup = [&pf] {
    if (FILE* f = std::fopen("hangup", "w")) std::fclose(f);
    CloseTerminal(pf);
    std::exit(4);
  };
  Screen& s = pf.screen;
  DrawFrame(s);
  Locate(s, 8, 3);
  Print(s, TerminalHasColour(pf) ? "colour" : "mono");
  if (argc > 1) {
    Locate(s, 9, 3);
    Print(s, argv[1]);
  }
  int count = 0;
  while (true) {
    Locate(s, 12, 14, true);
    std::string k = WaitKey(pf);
    if (k == kKeyEsc) break;
    if (k == "i") CursorShape(s, 0, 7);
    if (k == "o") CursorShape(s, 4, 7);  // the data screen's overwrite cursor
    if (k == "h") Locate(s, 12, 14, false);
    if (k == "b") Sound(pf, 1800, 3);
    if (k == "s") pf.display->RunShell();
    if (k == "!") std::abort();
    if (k == "#") {
      // A real fault (a page nothing may touch), for the fatal-signal restore.
      void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      *static_cast<volatile int*>(page) = 1;
    }
    ++count;
    Locate(s, 10, 3);
    Print(s, "Last key: " + KeyText(k) + "      ");
    Locate(s, 11, 3);
    Print(s, "Keys: " + std::to_string(count));
    if (k == "h") {
      FlushScreen(pf);
      k = WaitKey(pf);  // the cursor stays hidden for this wait
      Locate(s, 10, 3);
      Print(s, "Last key: " + KeyText(k) + "      ");
    }
  }
  CloseTerminal(pf);
  std::printf("pty demo ended after %d keys\n", count);
  return 3;
}
