// What a terminal type's description says, read without starting curses.
#pragma once

#include <string>

namespace ks {

// The terminal type has an alternate screen to switch to (its description
// enters one for full-screen programs). A type without a description
// counts as having one, as most terminals do.
bool TerminalHasAltScreen(const std::string& term);

}  // namespace ks
