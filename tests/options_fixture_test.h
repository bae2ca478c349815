// The option screens' test world: a small HelpStore open as file 1 and keys
// that arrive one at a time (a row screen joins keys that are already
// waiting into one, so a plain queue would read as typed ahead).
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>

#include "help_fixture_test.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "store/store.h"
#include "support/fixture.h"

namespace optfix {

// Each group arrives as one burst: Wait gives its first key, Poll the rest
// of the same burst (keys typed ahead), then nothing until the next Wait.
// With every group used up, Wait answers Esc.
struct PacedKeys : ks::KeySource {
  std::deque<std::deque<std::string>> groups;
  std::deque<std::string> burst;
  int waits = 0;
  // Called at each Wait before the key is handed out (the screen as the
  // user sees it while the program waits), with the count of waits so far.
  std::function<void(int)> onWait;
  std::string Poll() override {
    if (burst.empty()) return "";
    std::string k = burst.front();
    burst.pop_front();
    return k;
  }
  std::string Wait() override {
    ++waits;
    if (onWait) onWait(waits);
    if (burst.empty()) {
      if (groups.empty() || waits > 10000) return ks::kKeyEsc;
      burst = groups.front();
      groups.pop_front();
    }
    return Poll();
  }
  void Drain() override { burst.clear(); }
  // Keys one by one, each its own burst.
  void Keys(std::initializer_list<std::string> ks) {
    for (const std::string& k : ks) groups.push_back({k});
  }
  void Text(const std::string& t) {
    for (char c : t) groups.push_back({std::string(1, c)});
  }
  // Keys typed together: one burst.
  void Together(std::initializer_list<std::string> ks) { groups.emplace_back(ks); }
};

struct OptionWorld {
  kstest::World w;
  PacedKeys keys;
  ks::State& st = w.st;
  ks::Platform& pf = w.pf;
  OptionWorld() {
    helpfix::UseHelpStore(w);
    pf.keys = &keys;
  }
  // The first line of the help message shown on rows 22 to 24 ("" none).
  std::string HelpShown() const { return w.Row(22); }
  static std::string HelpLine(int n) { return helpfix::MessageLine(n, 1); }
};

}  // namespace optfix
