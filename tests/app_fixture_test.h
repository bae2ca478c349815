// Start-up test helpers: a world whose executable is the test HelpStore, and
// direct access to the data file's 80-byte records.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/kestrune.h"
#include "support/fixture.h"

namespace apptest {

struct StartWorld : kstest::World {
  StartWorld() { st.exePath = kstest::HelpStorePath(); }

  // Runs start-up and the main loop with the arguments; the status the
  // program ended with, or -1 when it did not end.
  int Run(const std::vector<std::string>& args) {
    st.sw = ks::ParseCommandLine(args);
    // The welcome screen of an interactive start asks whether to print the
    // quick-start text.
    if (!st.sw.quiet) keys.Push("n");
    try {
      ks::Startup(st, pf);
      keys.idleBudget = 100000;
      if (beforeLoop) beforeLoop();
      ks::MainLoop(st, pf);
    } catch (const kstest::ProgramEnded& e) {
      return e.status;
    }
    return -1;
  }

  // A fresh program state for a second run in the same directory.
  void NewRun() {
    ks::FileCloseAll(pf.files);
    std::string exe = st.exePath, dirText = st.progDir;
    st = ks::State();
    st.exePath = exe;
    st.progDir = dirText;
    pf.screen = ks::Screen();
  }

  std::function<void()> beforeLoop;
};


// Record rec (1-based) of an 80-byte record file; "" past the end.
inline std::string Record(const std::string& bytes, long rec) {
  size_t at = static_cast<size_t>(rec - 1) * 80;
  return at + 80 <= bytes.size() ? bytes.substr(at, 80) : std::string();
}

inline void WriteRecord(const std::string& path, long rec, std::string text) {
  text.resize(80, '\0');
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(static_cast<std::streamoff>((rec - 1) * 80));
  f.write(text.data(), 80);
}

// The slot records of a data file (slot i is record 8 + i), first 62 bytes.
inline std::vector<std::string> Slots(const std::string& bytes) {
  std::vector<std::string> s;
  for (long r = 9;; ++r) {
    std::string rec = Record(bytes, r);
    if (rec.empty()) break;
    s.push_back(rec.substr(0, 62));
  }
  return s;
}

}  // namespace apptest

namespace apptest {

// A TimeRecord in the default layout.
inline std::string MakeRecord(const std::string& k1, const std::string& k2, const std::string& k3,
                              int date, int start, int stop) {
  return kstest::PackedRecord({.key1 = k1, .key2 = k2, .key3 = k3, .date = date, .start = start, .stop = stop});
}

inline int PairAt(const std::string& rec, size_t pos1) {
  return ks::UnpackInt255(rec.substr(pos1 - 1, 2));
}
inline int DateOf(const std::string& rec) { return PairAt(rec, 55); }
inline int StartOf(const std::string& rec) { return PairAt(rec, 57); }
inline int StopOf(const std::string& rec) { return PairAt(rec, 59); }

}  // namespace apptest
