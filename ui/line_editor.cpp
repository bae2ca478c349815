// The line editor: free text on one row with the cursor keys, Del,
// Backspace and insertion at the cursor.
#include "ui/editors.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

void FitLine(LineEdit& e) {
  if (e.width < 0) e.width = 0;
  e.text.resize(static_cast<size_t>(e.width), ' ');
  if (e.cursor < 0) e.cursor = 0;
  if (e.cursor > e.width) e.cursor = e.width;
}

LineStep LineKey(LineEdit& e, const std::string& key) {
  FitLine(e);
  // A number's first key: a digit starts a new number in place of the one
  // shown; any other key edits the text as it stands.
  if (e.replaceOnDigit) {
    e.replaceOnDigit = false;
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
      e.text.assign(static_cast<size_t>(e.width), ' ');
      e.cursor = 0;
    }
  }
  const size_t at = static_cast<size_t>(e.cursor);
  if (key == kKeyLeft) {
    --e.cursor;
  } else if (key == kKeyRight) {
    ++e.cursor;
  } else if (key == kKeyDel) {
    if (at < e.text.size()) e.text.erase(at, 1);
  } else if (key == kKeyBackspace) {
    if (e.cursor == 0) return LineStep::kInvalid;
    --e.cursor;
    e.text.erase(at - 1, 1);
  } else if (key.size() == 1 && IsTextByte(static_cast<uint8_t>(key[0]))) {
    e.text.insert(at, key);
    ++e.cursor;
  } else if (key.size() == 1 && static_cast<uint8_t>(key[0]) > 31) {
    return LineStep::kInvalid;  // the fill of untyped keys, the ditto dot: not text
  } else {
    return LineStep::kEnd;
  }
  FitLine(e);
  return LineStep::kKeep;
}

bool PasteIntoLine(LineEdit& e, const std::string& text) {
  bool refused = false;
  for (char c : text) {
    if (e.cursor >= e.width) break;
    if (LineKey(e, std::string(1, c)) != LineStep::kKeep) refused = true;
  }
  return !refused;
}

std::string LineEditor(State& st, Platform& pf, int row, int first, int last, std::string& text,
                       int mode, bool number) {
  if (mode == kModeEdit) EditorKeyBar(st, pf, "1MnsewD");
  LineEdit e{text, 0, last - first, number};
  for (;;) {
    FitLine(e);
    if (!st.sw.quiet) {
      Locate(pf.screen, row, first, false);
      Print(pf.screen, e.text);
    }
    if (mode != kModeEdit) return "";
    text = TrimRightBlanks(e.text);  // the edit as it stands, should the run end here
    Locate(pf.screen, row, first + e.cursor, true);
    std::string key = WaitKey(pf);
    if (IsPaste(key)) {
      const bool taken = PasteIntoLine(e, PastedText(key));
      if (!PasteRefused(key).empty()) RefusedCharacter(st, pf, PasteRefused(key));
      else if (!taken) InvalidKey(st, pf);
      continue;
    }
    if (IsForeign(key)) {  // a character the setting cannot hold: the text stays
      RefusedCharacter(st, pf, ForeignText(key));
      continue;
    }
    LineStep s = LineKey(e, key);
    if (s == LineStep::kInvalid) InvalidKey(st, pf);
    if (s == LineStep::kEnd) {
      text = TrimRightBlanks(e.text);
      return key;
    }
  }
}

}  // namespace ks
