// The number stepper: a value between bounds, stepped with the arrows, set
// to a bound with Home and End, typed digit by digit, clipped before it is
// shown or stored.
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

}  // namespace

double Clip(double value, double min, double max) { return std::clamp(value, min, std::max(min, max)); }

bool StepperKey(double& value, const std::string& key, double min, double max, double step) {
  if (key == kKeyRight) value += step;
  else if (key == kKeyLeft) value -= step;
  else if (key == kKeyHome) value = min;
  else if (key == kKeyEnd) value = max;
  else if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
    std::string t = DecimalText(value);
    if (t.size() < 15) value = std::stod(t + key);  // the next clip brings it back in
  } else if (key == kKeyBackspace) {
    std::string t = DecimalText(value);
    t.pop_back();
    value = t.empty() || t == "-" ? 0 : std::stod(t);
  } else {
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

std::string NumberStepper(State& st, Platform& pf, double& value, int row, int col, double min,
                          double max, double step, int mode) {
  if (mode == kModeEdit) EditorKeyBar(st, pf, "M1enswEH");
  for (;;) {
    value = Clip(value, min, max);
    if (!st.sw.quiet) {
      Locate(pf.screen, row, col, false);
      Print(pf.screen, StepperText(st, pf, value) + std::string(5, ' '));
    }
    if (mode != kModeEdit) return "";
    std::string key = WaitKey(pf);
    if (!StepperKey(value, key, min, max, step)) return key;
  }
}

}  // namespace ks
