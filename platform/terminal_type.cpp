// Terminal descriptions read through terminfo alone.
#include "platform/terminal_type.h"

#include <curses.h>
#include <term.h>

namespace ks {

bool TerminalHasAltScreen(const std::string& term) {
  if (term.empty()) return true;
  TERMINAL* before = cur_term;
  int err = 0;
  if (setupterm(term.c_str(), -1, &err) != OK) {
    set_curterm(before);
    return true;
  }
  TERMINAL* mine = cur_term;
  const char* enter = tigetstr(const_cast<char*>("smcup"));
  // tigetstr gives null for a missing capability and -1 for a non-string one, so neither may be
  // dereferenced.
  bool has = enter != nullptr && enter != reinterpret_cast<const char*>(-1) && *enter != '\0';
  set_curterm(before);
  // Freed only after cur_term points elsewhere, so cur_term never names a deleted description.
  del_curterm(mine);
  return has;
}

}  // namespace ks
