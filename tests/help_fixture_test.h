// A small HelpStore for the help, viewer and error tests: a few records of
// "program image", the marker, 97 messages, welcome, quick-start and sample
// texts and an eight-page manual, opened as file 1 and located.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/ui.h"
#include "help/help.h"
#include "support/fixture.h"

namespace helpfix {

struct HelpFixture {
  std::vector<std::string> recs{std::string()};  // recs[1..total]
  long H = 0, W = 0, Q = 0, S = 0, M = 0;
  long total() const { return static_cast<long>(recs.size()) - 1; }
  std::vector<long> footer;  // footer[p]: record of page p's footer
};

inline std::string Pad(std::string s) {
  s.resize(80, ' ');
  return s;
}

inline std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

inline std::string MessageLine(int n, int k) {
  return "Help " + std::to_string(n) + " line " + std::to_string(k);
}

inline constexpr int kPages = 8;
inline constexpr int kPageLines = 30;  // lines of pages 2..8 above the footer

inline HelpFixture BuildHelpStore() {
  HelpFixture f;
  auto add = [&](const std::string& s) { f.recs.push_back(Pad(s)); };
  for (int i = 1; i <= 6; ++i) add("program image " + std::to_string(i));
  add(std::string(ks::kHelpStoreMarker) + "999");  // a stray marker: wrong count
  f.H = f.total() + 1;
  add("");  // the marker, count filled in below
  for (int n = 1; n <= 97; ++n)
    for (int k = 1; k <= 3; ++k) add(MessageLine(n, k));
  f.W = f.total() + 1;
  add(std::string(80, '.'));
  add("                              Welcome to Kestrune!");
  for (int k = 2; k <= 26; ++k) add("Welcome line " + std::to_string(k));
  f.Q = f.total();  // the welcome text's last line
  for (int k = 1; k <= 54; ++k) add("Quick start line " + std::to_string(k));
  f.S = f.total() + 1;
  for (int k = 1; k <= 16; ++k) add("Sample " + std::to_string(k));
  f.M = f.total() + 1;
  add(std::string(80, '.'));
  f.footer.assign(kPages + 1, 0);
  for (int p = 1; p <= kPages; ++p) {
    int lines = p == 1 ? 10 : kPageLines;
    for (int k = 1; k <= lines; ++k) {
      std::string text = "Page " + std::to_string(p) + " line " + std::to_string(k);
      if (p == 1 && k == 1) text = "KESTRUNE USER MANUAL";
      if (p == 3 && k == 10) text = "Page 3 line 10: the tsr kernel stays in memory";
      if (p == 6 && k == 5) text = "Page 6 line 5: more about the TSR";
      add(text);
    }
    f.footer[p] = f.total() + 1;
    add(std::string(36, ' ') + "* page " + std::to_string(p));
    f.recs.push_back(std::string(80, '\xEC'));
  }
  f.recs[f.H] = Pad(std::string(ks::kHelpStoreMarker) + std::to_string(f.total() - f.H));
  EXPECT_EQ(f.M - f.H, ks::kManualOffset);
  EXPECT_EQ(f.W - f.H, ks::kWelcomeOffset);
  EXPECT_EQ(f.Q - f.H, ks::kQuickStartOffset);
  EXPECT_EQ(f.S - f.H, ks::kSampleOffset);
  return f;
}

inline void WriteRecords(const std::string& path, const std::vector<std::string>& recs) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (size_t i = 1; i < recs.size(); ++i) out << recs[i];
}

// Defaults, the fixture written and open as file 1, bases located.
inline HelpFixture UseHelpStore(kstest::World& w) {
  w.Defaults();
  HelpFixture f = BuildHelpStore();
  std::string path = w.Path("image.bin");
  WriteRecords(path, f.recs);
  EXPECT_EQ(ks::FileOpenRandom(w.pf.files, 1, path, true, 80), 0);
  EXPECT_TRUE(ks::LocateHelpStore(w.st, w.pf, 1));
  return f;
}

}  // namespace helpfix
