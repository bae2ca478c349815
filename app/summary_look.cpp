// How --summary draws: the width it fills and whether it uses colour.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

#include "app/command_tools.h"
#include "platform/platform.h"
#include "store/store.h"

namespace ks {

// Settles colour and then width, each from an explicit setting first and from the terminal on
// outputFd only when that setting does not decide.
SummaryLook SummaryLookOf(const Switches& sw, Platform& pf, int outputFd) {
  SummaryLook look;
  const auto env = [&pf](const char* name) { return pf.getenv ? pf.getenv(name) : std::string(); };
  const bool terminal = isatty(outputFd) == 1;
  if (sw.color == "always") look.colour = true;
  else if (sw.color == "never") look.colour = false;
  else look.colour = terminal && env("NO_COLOR").empty();
  const std::string columns = env("COLUMNS");
  char* end = nullptr;
  const long given = columns.empty() ? 0 : std::strtol(columns.c_str(), &end, 10);
  winsize ws{};
  // COLUMNS counts only when its whole text is a positive number: "120" gives 120, "5000" is held
  // to 1000, "80x" or "0" falls through to the terminal's own width. With neither, look keeps its
  // default.
  if (given > 0 && end && *end == '\0') look.width = static_cast<int>(std::min(given, 1000L));
  else if (terminal && ioctl(outputFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) look.width = ws.ws_col;
  return look;
}

}  // namespace ks
