// The shell's output while the program is up over the shell's screen: held
// for the terminal, which gets it after the pop-down, less the queries the
// screen copy has already answered.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ks {

struct HeldOutput {
  // Past this much the output is let go, and the pop-down repaints the
  // terminal from the screen copy instead.
  static constexpr size_t kLimit = 2u << 20;
  std::string bytes;
  bool overflow = false;

  void Add(const char* data, size_t n);
  // Empty again, its memory given back.
  void Clear();
  // The bytes for the terminal; the hold is cleared.
  std::string TakeForTerminal();
};

// s without the requests a terminal answers (device attributes and status,
// cursor reports, mode and setting reports, colour and capability queries).
std::string WithoutQueries(std::string_view s);

}  // namespace ks
