// The number and time formatters as the screens call them: with the routine
// trace and, for a width held to its limit, the 1800 Hz tone.
#include <cmath>

#include "platform/platform.h"
#include "store/rules.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

std::string FormatNumber(State& st, Platform& pf, double x, int q, int r, uint8_t delimiter,
                         bool keepZero, uint8_t decimal, std::string_view currency) {
  RoutineTag(st, pf, "s#");
  // Each width held to its limit sounds the tone, whatever "Warning sounds" says.
  int tones = ClampedWidths(q, r);
  if (!st.sw.quiet)
    for (int i = 0; i < tones; ++i) Sound(pf, 1800, 3);
  std::string text = FormatNumber(x, q, r, delimiter, keepZero, decimal, currency);
  RoutineTag(st, pf, "S#");
  return text;
}

std::string FormatTicks(State& st, Platform& pf, double value, uint8_t code, double unit,
                        int width, bool plain) {
  TicksHooks hooks;
  hooks.tag = [&](const std::string& tag) { RoutineTag(st, pf, tag); };
  hooks.number = [&](double x, int q, int r, uint8_t delimiter, uint8_t decimal) {
    return FormatNumber(st, pf, x, q, r, delimiter, true, decimal, "");
  };
  return FormatTicks(st.sb, value, code, unit, width, plain, hooks);
}

std::string ExpenseText(State& st, Platform& pf, float value) {
  const ExpenseDigits digits = ExpenseLayout(GetByte(st.sb, pos::kExpenseDecimalPos));
  double x = std::isfinite(value) ? value : 0.0;
  return FormatNumber(st, pf, x, digits.whole, digits.decimals,
                      GetByte(st.sb, pos::kThousandsDelimiter), false,
                      GetByte(st.sb, pos::kDecimalChar), "");
}

}  // namespace ks
