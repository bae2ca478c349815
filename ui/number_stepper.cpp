// The number stepper: a value between bounds, stepped with the arrows, set
// to a bound with Home and End, typed digit by digit (a first digit starts a
// new number), clipped when the row is left.
#include <algorithm>
#include <cmath>

#include "ui/editors.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

// The value's decimal text (the values edited here are whole numbers).
std::string DecimalText(double v) { return std::to_string(std::llround(v)); }

constexpr size_t kMaxDigits = 10;  // the stepper shows 10 integer places

bool IsDigit(const std::string& key) { return key.size() == 1 && key[0] >= '0' && key[0] <= '9'; }

}  // namespace

double Clip(double value, double min, double max) { return std::clamp(value, min, std::max(min, max)); }

bool StepperKey(StepperEdit& e, const std::string& key, double min, double max, double step) {
  const bool first = e.fresh;
  e.fresh = false;
  if (key == kKeyRight) e.value = Clip(e.value + step, min, max);
  else if (key == kKeyLeft) e.value = Clip(e.value - step, min, max);
  else if (key == kKeyHome) e.value = min;
  else if (key == kKeyEnd) e.value = max;
  else if (IsDigit(key)) {
    std::string t = first ? std::string() : DecimalText(e.value);
    if (t == "0") t.clear();
    if (t.size() < kMaxDigits) e.value = std::stod(t + key);
  } else if (key == kKeyBackspace) {
    std::string t = DecimalText(e.value);
    t.pop_back();
    e.value = t.empty() || t == "-" ? 0 : std::stod(t);
  } else {
    e.fresh = first;
    return false;
  }
  return true;
}

std::string StepperText(State& st, Platform& pf, double value) {
  std::string t = FormatNumber(st, pf, value, 10, 0, GetByte(st.sb, pos::kThousandsDelimiter),
                               true, GetByte(st.sb, pos::kDecimalChar), "");
  size_t a = t.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : t.substr(a);
}

void NoteLimits(State& st, const std::string& min, const std::string& max) {
  st.helpNote = "Kept within its limits: " + min + " to " + max + ".";
}

void ShowHelpNote(State& st, Platform& pf) {
  if (st.helpNote.empty()) return;
  if (!st.sw.quiet) {
    // Broken at words into the three rows of the help area.
    std::string text, line;
    size_t at = 0;
    const std::string& note = st.helpNote;
    while (at < note.size()) {
      size_t end = note.find(' ', at);
      if (end == std::string::npos) end = note.size();
      const std::string word = note.substr(at, end - at);
      if (!line.empty() && line.size() + 1 + word.size() > static_cast<size_t>(kCols)) {
        line.resize(kCols, ' ');
        text += line;
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
      at = end + 1;
    }
    text += line;
    text.resize(3 * kCols, ' ');
    Locate(pf.screen, 22, 1, false);
    Print(pf.screen, text);
    SetByte(st.sb, pos::kHelpState, val::kHelpShowing);
  }
  st.helpNote.clear();
}

std::string NumberStepper(State& st, Platform& pf, double& value, int row, int col, double min,
                          double max, double step, int mode) {
  if (mode == kModeEdit) EditorKeyBar(st, pf, "M1enswEH");
  StepperEdit e{Clip(value, min, max)};
  for (;;) {
    value = e.value;
    if (!st.sw.quiet) {
      Locate(pf.screen, row, col, false);
      Print(pf.screen, StepperText(st, pf, value) + std::string(5, ' '));
    }
    if (mode != kModeEdit) return "";
    std::string key = WaitKey(pf);
    if (StepperKey(e, key, min, max, step)) continue;
    // The row is left: a typed number beyond the limits is brought back in.
    value = Clip(e.value, min, max);
    if (value != e.value) {
      if (!st.sw.quiet) {
        Locate(pf.screen, row, col, false);
        Print(pf.screen, StepperText(st, pf, value) + std::string(5, ' '));
      }
      NoteLimits(st, StepperText(st, pf, min), StepperText(st, pf, std::max(min, max)));
    }
    return key;
  }
}

}  // namespace ks
