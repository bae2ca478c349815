// The welcome screen at start-up, with its offer to print the quick-start
// text (or to show it, when the printer choice is the screen).
#include <cctype>
#include <cstdio>

#include "ui/ui.h"
#include "ui/viewer.h"
#include "help/help.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "store/store.h"

namespace ks {

namespace {

// The blank row under the welcome text's title: a 24-row terminal does without it.
constexpr int kWelcomeSpareRow = 2;

// "y" or "n"; Esc counts as "n", so the screen can always be left.
std::string AskYesNo(State& st, Platform& pf) {
  while (true) {
    std::string k = WaitKey(pf);
    if (k == kKeyEsc) return "n";
    if (k.size() == 1) k[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(k[0])));
    if (k == "y" || k == "n") return k;
    WarningBeep(st, pf);
  }
}

// Prints (or, for "Screen", writes and shows) the quick-start text.
void PrintQuickStart(State& st, Platform& pf, uint8_t colour, int& error) {
  uint8_t code = GetByte(st.sb, pos::kPrinter);
  long first = GetPair(st.sb, pos::kQuickStartBase);
  long end = GetPair(st.sb, pos::kSampleBase);
  long manual = GetPair(st.sb, pos::kManualBase);
  Cls(pf.screen);
  OpenPrinter(st, pf, error);
  for (long rec = first; rec < end && error == 0; ++rec) {
    std::string line(80, ' ');
    GuardedReadRecord(st, pf, line, kHelpFileNo, rec, error);
    GuardedPrinterLine(st, pf, code, line, error);
    char text[16];
    std::snprintf(text, sizeof text, "%2ld", manual - rec);
    Locate(pf.screen, 12, 38);
    Print(pf.screen, text);
    FlushProgress(pf);
  }
  GuardedPrinterLine(st, pf, code, "\f", error);
  if (code == kPrinterScreen && error == 0) {
    ViewerState v;
    v.fileNo = kPrinterFileNo;
    v.top = 1;
    v.first = 1;
    v.letters = kWelcomeBarLetters;
    v.colour = colour;
    ManualViewer(st, pf, v);
    error = v.error;
  }
  GuardedClosePrinter(st, pf, kPrinterFileNo, error);
}

}  // namespace

void WelcomeScreen(State& st, Platform& pf) {
  uint8_t colour = GetByte(st.sb, pos::kColors);
  int pending = 0;  // a failed print, explained over the redrawn text
  while (true) {
    ViewerState v;
    v.fileNo = kHelpFileNo;
    v.top = GetPair(st.sb, pos::kWelcomeBase);
    v.first = 1;
    v.colour = colour;
    v.spareRow = kWelcomeSpareRow;
    ShowTextPage(st, pf, v);
    if (v.error != 0) ShowErrorMessage(st, pf, v.error);
    if (pending != 0) ShowErrorMessage(st, pf, pending);
    FunctionKeyBar(st, pf, "YN", colour);
    if (AskYesNo(st, pf) == "n") break;
    int error = 0;
    PrintQuickStart(st, pf, colour, error);
    if (error == 0) break;
    pending = error;
  }
  FunctionKeyBar(st, pf, "", colour);
}

}  // namespace ks
