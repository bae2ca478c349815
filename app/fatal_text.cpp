// The message of a fatal end repeated on standard error: the screen's text
// as paragraphs of words, wrapped to the terminal's width.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/kestrune.h"
#include "platform/cp437.h"
#include "platform/platform.h"

namespace ks {

namespace {

constexpr const char* kPrefix = "kestrune: ";
constexpr size_t kPrefixWidth = 10;
constexpr size_t kLineWidth = 79;  // a full 80th column wraps on some terminals

// A code page 437 text as UTF-8.
std::string Utf8(const std::string& text) {
  std::string out;
  for (char byte : text) {
    uint8_t b = static_cast<uint8_t>(byte);
    AppendUtf8(out, (b >= 32 && b < 127) ? b : Cp437ToUnicode(b));
  }
  return out;
}

// One paragraph in lines of at most kLineWidth columns; the blanks between
// two words on one line stay as they were (two after a full stop).
std::vector<std::string> Wrap(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  size_t width = kLineWidth - kPrefixWidth;
  size_t i = 0;
  while (i < text.size()) {
    size_t gapStart = i;
    while (i < text.size() && text[i] == ' ') ++i;
    size_t wordStart = i;
    while (i < text.size() && text[i] != ' ') ++i;
    std::string gap = text.substr(gapStart, wordStart - gapStart);
    std::string word = text.substr(wordStart, i - wordStart);
    if (word.empty()) break;
    if (!line.empty() && line.size() + gap.size() + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    for (size_t at = 0; at < word.size(); at += width) {  // a word longer than a line
      if (at > 0) {
        lines.push_back(line);
        line.clear();
      }
      if (!line.empty()) line += gap;
      line += word.substr(at, width);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

void ReportScreenText(const Platform& pf, std::FILE* out, int firstRow, int lastRow) {
  std::vector<std::string> paragraphs(1);
  for (int row = std::max(firstRow, 1); row <= std::min(lastRow, kRows); ++row) {
    std::string text = RowText(pf.screen, row);
    size_t end = text.find_last_not_of(' ');
    if (end == std::string::npos) {  // a blank row ends a paragraph
      if (!paragraphs.back().empty()) paragraphs.emplace_back();
      continue;
    }
    size_t begin = text.find_first_not_of(' ');
    if (!paragraphs.back().empty()) paragraphs.back() += ' ';
    paragraphs.back() += text.substr(begin, end - begin + 1);
  }
  for (const std::string& p : paragraphs) {
    std::vector<std::string> lines = Wrap(p);
    for (size_t i = 0; i < lines.size(); ++i)
      std::fprintf(out, "%s%s\n", i == 0 ? kPrefix : "          ", Utf8(lines[i]).c_str());
  }
}

}  // namespace ks
