// One program State kept for many runs (the inputs of a fuzz target, the
// rounds of a test): each run starts from the values a new State holds, but
// the slots keep their buffers, so a run costs no allocation per slot.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "store/store.h"

namespace kstest {

class ReusedState {
 public:
  ReusedState() = default;
  ReusedState(const ReusedState&) = delete;
  ReusedState& operator=(const ReusedState&) = delete;

  // The State as a new one holds it: every setting, switch and fact at its
  // first value and all kMaxSlots + 1 slots empty (""). Only the slots the
  // last run left non-empty are touched.
  ks::State& Fresh() {
    std::vector<std::string> slots = std::move(st_.slot);
    static_cast<ks::ProgramImage&>(st_) = pristine_;
    static_cast<ks::ProcessFacts&>(st_) = ks::ProcessFacts();
    slots.resize(ks::kMaxSlots + 1);
    for (std::string& s : slots)
      if (!s.empty()) s.clear();
    st_.slot = std::move(slots);
    return st_;
  }

 private:
  // A new State's image without its slots (Fresh keeps the slots' own).
  static ks::ProgramImage Pristine() {
    ks::ProgramImage p;
    p.slot.clear();
    return p;
  }
  const ks::ProgramImage pristine_ = Pristine();
  ks::State st_;
};

}  // namespace kstest
