// The manual viewer: scrolling and paging through a file of text records,
// page jump, find and find next, and printing the manual.
#include <algorithm>
#include <cstdlib>

#include "ui/ui.h"
#include "ui/viewer.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "store/store.h"

namespace ks {

namespace {

constexpr long kPageStep = 22;
constexpr long kEndTop = 32000;  // clamped to the last screen when drawn

bool Has(const std::string& letters, char c) { return letters.find(c) != std::string::npos; }

bool EndsViewer(const std::string& key) {
  return key == kKeyEsc || key == kKeyEnter || IsExt(key, kScanF1);
}

// The search text for a page number: "page", the number with its sign
// place, and two blanks, so page 12 does not match pages 120 to 129.
std::string PageSearchText(const std::string& typed) {
  return "page" + NumText(std::atol(typed.c_str())) + "  ";
}

// Page jump or find: prompt on row 25, then search from the current top.
// Returns the letters the bar shows next.
std::string PromptAndFind(State& st, Platform& pf, ViewerState& v, bool page) {
  SetColor(pf.screen, 15, 0);
  Locate(pf.screen, 25, 1);
  Print(pf.screen, std::string(80, ' '));
  Locate(pf.screen, 25, 1, true);
  std::string typed;
  bool entered = ReadPromptLine(st, pf, page ? "Page Number:" : "Search String:", typed);
  Locate(pf.screen, 25, 1, false);
  if (!entered) {  // Esc: no search, the page as it was
    ShowTextPage(st, pf, v);
    return v.letters;
  }
  v.searchText = page ? PageSearchText(typed) : typed;
  std::string shown = v.searchText;
  SetColorByte(pf, v.colour);
  Cls(pf.screen);
  FindText(st, pf, v);
  ShowTextPage(st, pf, v);
  if (v.hitRecord > 0) return page ? v.letters : v.letters + "x";
  SetColor(pf.screen, 31, 0);
  Locate(pf.screen, 1, 1);
  Print(pf.screen, shown + " not found");
  SetColorByte(pf, v.colour);
  return v.letters;
}

std::string FindNext(State& st, Platform& pf, ViewerState& v, const std::string& letters) {
  std::string shown = v.searchText;
  SetColorByte(pf, v.colour);
  Cls(pf.screen);
  FindText(st, pf, v);
  ShowTextPage(st, pf, v);
  if (v.hitRecord > 0) return letters;
  SetColor(pf.screen, 31, 0);
  Locate(pf.screen, 1, 1);
  Print(pf.screen, shown + " not found");
  SetColorByte(pf, v.colour);
  return v.letters;
}

}  // namespace

void ManualViewer(State& st, Platform& pf, ViewerState& v) {
  v.key.clear();
  std::string letters = v.letters;
  ShowTextPage(st, pf, v);
  while (!EndsViewer(v.key) && v.error == 0) {
    FunctionKeyBar(st, pf, letters, v.colour);
    v.key = WaitKey(pf);
    const std::string& k = v.key;
    bool moved = true;
    if (k == "f" || k == "F" || k == "p" || k == "P") {
      moved = false;
      if (Has(letters, 'f'))
        letters = PromptAndFind(st, pf, v, k == "p" || k == "P");
      else
        InvalidKey(st, pf);
    } else if (k == "n" || k == "N") {
      moved = false;
      if (Has(letters, 'x'))
        letters = FindNext(st, pf, v, letters);
      else
        InvalidKey(st, pf);
    } else if (k == kKeyDown) {
      v.top += 1;
    } else if (k == kKeyUp) {
      v.top = std::max(v.top - 1, v.first);
    } else if (k == kKeyPgDn) {
      v.top += kPageStep;
    } else if (k == kKeyPgUp) {
      v.top = std::max(v.top - kPageStep, v.first);
    } else if (k == kKeyHome) {
      v.top = v.first;
    } else if (k == kKeyEnd) {
      v.top = kEndTop;
    } else {
      moved = false;
      if (IsExt(k, kScanF9)) {
        if (v.first == GetPair(st.sb, pos::kManualBase)) {
          int printError = 0;
          PrintManual(st, pf, printError);
          if (printError != 0) {
            ShowTextPage(st, pf, v);
            ShowErrorMessage(st, pf, printError);
          } else {
            v.key = kKeyEnter;
          }
        } else {
          WarningBeep(st, pf);
        }
      }
    }
    if (moved) ShowTextPage(st, pf, v);
  }
}

}  // namespace ks
