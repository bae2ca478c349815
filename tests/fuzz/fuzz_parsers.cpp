// Fuzzes the date, time and number readers and formatters with arbitrary
// texts, codes, widths and values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "store/store.h"
#include "ui/ui.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bytes 0 to 8 supply the parameters and the text starts at byte 9, so the minimum of 12 leaves
  // at least three characters of text.
  if (size < 12) return 0;
  const uint8_t code = data[0];
  // The signed remainders give q from -23 to 23 and r from -15 to 15, which overshoots both ends
  // of the ranges that qq and rr are clamped to below.
  const int q = static_cast<int8_t>(data[1]) % 24;
  const int r = static_cast<int8_t>(data[2]) % 16;
  const uint8_t delimiter = data[3];
  const uint8_t decimal = data[4] ? data[4] : '.';
  const bool flag = data[5] & 1;
  const int width = data[6] % 40;
  const int dayNumber = static_cast<int16_t>(data[7] | (data[8] << 8));
  double value;
  value = 0;
  std::string_view text(reinterpret_cast<const char*>(data + 9), size - 9);
  // Raw bytes make the double, so NaN, infinities and huge values reach the formatters; a shorter
  // text leaves it 0.
  if (text.size() >= 8) std::memcpy(&value, text.data(), 8);

  int n = ks::ParseDate(text, code);
  // The upper bound works out to 26880 + 352 + 31 = 27263, and 0 is not an accepted result.
  Check(n == -1 || (n >= 1 && n <= 384 * 70 + 32 * 11 + 31));
  if (n > 0) {
    // A valid date survives its own long text in the day-first form.
    std::string back = ks::FormatDate(n, '2', true);
    Check(back.size() == 8);
  }
  std::string d = ks::FormatDate(dayNumber, code, flag);
  Check(d.size() == 4 || d.size() == 5 || d.size() == 7 || d.size() == 8);

  int t = ks::ParseTime(text);
  Check(t >= -1 && t <= 4320 + 180 + 3);

  ks::SettingsBlock sb;
  ks::SetByte(sb, ks::pos::kDecimalChar, decimal);
  ks::SetByte(sb, ks::pos::kThousandsDelimiter, delimiter);
  std::string ticks = ks::FormatTicks(sb, value, code, static_cast<double>(data[3]) - 8, width, flag);
  Check(static_cast<int>(ticks.size()) == width);

  bool clamped = false;
  std::string currency(text.substr(0, text.size() < 5 ? text.size() : 5));
  std::string num = ks::FormatNumber(value, q, r, delimiter, flag, decimal, currency, &clamped);
  // Repeats the clamping expected of FormatNumber to predict its width: q = 20 and r = 12 give 15
  // + 10 + 1 = 26, while r of 0 or less adds no decimal part.
  int qq = q > 15 ? 15 : (q < 0 ? 0 : q);
  int rr = r > 10 ? 10 : (r < -6 ? -6 : r);
  int w = rr > 0 ? qq + rr + 1 : qq;
  Check(static_cast<int>(num.size()) == w || static_cast<int>(num.size()) == w + 3);

  float parsed = ks::ParseNumber(text, decimal);
  // A NaN fails this comparison too, so it also aborts.
  Check(parsed >= 0);
  (void)ks::TextValue(text);
  return 0;
}
