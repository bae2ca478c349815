// The message of a fatal end as standard error shows it: the screen's text
// as paragraphs, wrapped at words to fit an 80-column terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/kestrune.h"
#include "support/fixture.h"

namespace {

// Prints rows to the emulated screen, has ks::ReportScreenText write a range of them to a stream,
// and checks the lines that come out. PrintRow sets up the screen, Report turns the output into
// lines, and Columns and Words make those lines measurable and comparable. Wrapping may move the
// line breaks but must keep the words and their order.
std::vector<std::string> Report(kstest::World& w, int first, int last) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  ks::ReportScreenText(w.pf, out, first, last);
  // The buffer and its size are valid only once the stream is flushed or closed; the memory is
  // then the caller's to free.
  std::fclose(out);
  std::vector<std::string> lines;
  std::istringstream in(std::string(buffer, size));
  free(buffer);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

size_t Columns(const std::string& utf8) {
  size_t n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string Words(const std::string& text) {
  std::istringstream in(text);
  std::string out, word;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

void PrintRow(kstest::World& w, int row, std::string text) {
  text.resize(80, ' ');
  ks::Locate(w.pf.screen, row, 1);
  ks::Print(w.pf.screen, text);
}

TEST(FatalText, HelpAreaIsOneParagraphWithinTheTerminalsWidth) {
  kstest::World w;
  const std::string lines[] = {
      "Time does not go backwards.  Your current system time is set to a date & time",
      "earlier than your newest time record.  Please correct the system clock, then",
      "start Kestrune again.  Kestrune stops now so that no records are mixed up.",
  };
  for (int k = 0; k < 3; ++k) PrintRow(w, 22 + k, lines[k]);
  std::vector<std::string> out = Report(w, 22, 24);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].substr(0, 10), "kestrune: ");
  std::string all;
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_LE(Columns(out[i]), 79u) << out[i];
    if (i > 0) {
      EXPECT_EQ(out[i].substr(0, 10), std::string(10, ' ')) << out[i];
    }
    // Prefix and indent are both ten characters, so one cut removes either; the added space stands
    // for the line break.
    all += out[i].substr(10) + " ";
  }
  EXPECT_EQ(Words(all), Words(lines[0] + " " + lines[1] + " " + lines[2]));
  EXPECT_NE(all.find("backwards.  Your"), std::string::npos) << all;  // its own spacing
}

TEST(FatalText, BlankRowsSeparateMessagesAndPcCharactersBecomeText) {
  kstest::World w;
  PrintRow(w, 3, "                              loading files.....");
  // In code page 437, 0xAF is the right and 0xAE the left double angle quote.
  PrintRow(w, 5, "\xaf\xaf/opt/kestrune\xae\xae");
  PrintRow(w, 19, "Could not open file: work.dat reason # 76");
  std::vector<std::string> out = Report(w, 1, 25);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], "kestrune: loading files.....");
  EXPECT_EQ(out[1], "kestrune: \u00bb\u00bb/opt/kestrune\u00ab\u00ab");
  EXPECT_EQ(out[2], "kestrune: Could not open file: work.dat reason # 76");
}

}  // namespace
