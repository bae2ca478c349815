// The function-key bar on rows 24 and 25 and the colour byte.
#include <algorithm>
#include <utility>

#include "platform/platform.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

struct Caption {
  char letter;
  const char* text;
};

// In the order the captions appear on the bar.
constexpr Caption kCaptions[] = {
    {'Q', "[Esc]=Quit "},    {'M', "[Esc]=Back "},   {'1', "[F1]=Help "},
    {'2', "[F2]=Export "},   {'3', "[F3]=KeyRange "}, {'4', "[F4]=TSR "},
    {'5', "[F5]=Start "},    {'6', "[F6]=Stop "},    {'7', "[F7]=Safety "},
    {'S', "[F7]=Delete [S/F7]=Purge "},              {'8', "[F8]=NewLine "},
    {'9', "[F9]=Print "},    {'0', "[F10]=Options "}, {'T', "[Tab] "},
    {'d', "[PgDn] "},        {'e', "[\x1a] "},       {'n', "[\x18] "},
    {'s', "[\x19] "},        {'w', "[\x1b] "},       {'u', "[PgUp] "},
    {'D', "[Del] "},         {'E', "[End] "},        {'H', "[Home] "},
    {'I', "[Ins] "},         {'N', "[n] "},          {'Y', "[y] "},
    {'p', "[p]=page "},      {'f', "[f]=find "},     {'x', "[n]=next "},
};

// Spreads the captions of one line over the 80 columns: equal gaps between
// them (or, for one or two captions, a third of the free space between) and
// the rest split at both ends.
std::string Spread(std::string line) {
  line = TrimRightBlanks(std::move(line));
  if (line.empty()) return line;
  if (line.size() < 75) {
    int j = static_cast<int>(std::count(line.begin(), line.end(), '['));
    int n = j > 2 ? j - 1 : j + 1;
    size_t gap = (80 - line.size()) / static_cast<size_t>(n);
    for (size_t i = line.size() - 1; i >= 1 && n > 0; --i) {
      if (line[i] != '[') continue;
      line.insert(i, gap, ' ');
      --n;
    }
  }
  while (line.size() < 80) {
    line.push_back(' ');
    if (line.size() < 80) line.insert(line.begin(), ' ');
  }
  return line;
}

}  // namespace

std::string SafetyBarLetters(const State& st, std::string_view letters) {
  std::string out(letters);
  if (GetByte(st.sb, pos::kF7Safety) != val::kSafetyArmed) return out;
  std::string armed;
  for (char c : out)
    if (c != '8') armed += c == '7' ? 'S' : c;
  return armed;
}

std::string DataBarLetters(const State& st, std::string_view letters, bool running) {
  std::string out(letters);
  if (running) out += '6';
  return SafetyBarLetters(st, out);
}

void SetColorByte(Platform& pf, uint8_t b) { SetColor(pf.screen, b / 8, b % 8); }

void FunctionKeyBar(State& st, Platform& pf, std::string_view letters, uint8_t colour) {
  if (st.sw.quiet) return;
  std::string text;
  for (const Caption& c : kCaptions)
    if (letters.find(c.letter) != std::string_view::npos) text += c.text;
  std::string first = text, second;
  if (text.size() > 80) {
    size_t cut = text.rfind(' ', 80);  // the last space at or before column 81
    if (cut == std::string::npos) cut = 80;
    first = text.substr(0, cut);
    second = text.substr(std::min(cut + 1, text.size()));
  }
  first = Spread(first);
  second = Spread(second);
  SetColor(pf.screen, 15, 0);
  if (!second.empty()) {
    Locate(pf.screen, 24, 1);
    Print(pf.screen, std::string_view(second).substr(0, 80));
  }
  if (!first.empty()) {
    Locate(pf.screen, 25, 1);
    Print(pf.screen, std::string_view(first).substr(0, 80));
  }
  SetColorByte(pf, colour);
}

}  // namespace ks
