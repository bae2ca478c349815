// The command line: switch groups ("/X", "/x", "/X/O", "-X"), the base name
// and the long options.
#include <cctype>

#include "app/kestrune.h"
#include "store/store.h"

namespace ks {

namespace {

struct SwitchLetter {
  char letter;
  bool Switches::*flag;
};

constexpr SwitchLetter kSwitchLetters[] = {
    {'?', &Switches::usage},  {'X', &Switches::quiet},        {'P', &Switches::popDown},
    {'M', &Switches::manual}, {'O', &Switches::open},         {'K', &Switches::keys},
    {'N', &Switches::noOpen}, {'S', &Switches::stopMatching}, {'C', &Switches::close},
    {'E', &Switches::diskSwap}, {'D', &Switches::debug},
};

const SwitchLetter* FindLetter(char c) {
  char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const SwitchLetter& s : kSwitchLetters)
    if (s.letter == up) return &s;
  return nullptr;
}

struct LongOption {
  const char* text;
  bool Switches::*flag;
};

constexpr LongOption kLongOptions[] = {
    {"--help", &Switches::usage},
    {"-h", &Switches::usage},
    {"--version", &Switches::version},
};

}  // namespace

bool IsSwitchGroup(const std::string& arg) {
  if (arg.size() < 2 || arg.size() % 2 != 0) return false;
  for (size_t i = 0; i < arg.size(); i += 2) {
    if (arg[i] != '/' && arg[i] != '-') return false;
    if (!FindLetter(arg[i + 1])) return false;
  }
  return true;
}

static void ApplyGroup(Switches& sw, const std::string& arg) {
  for (size_t i = 1; i < arg.size(); i += 2) sw.*(FindLetter(arg[i])->flag) = true;
}

static const LongOption* FindLong(const std::string& arg) {
  for (const LongOption& o : kLongOptions)
    if (arg == o.text) return &o;
  return nullptr;
}

Switches ParseCommandLine(const std::vector<std::string>& args) {
  Switches sw;
  for (const std::string& arg : args) {
    if (const LongOption* o = FindLong(arg)) {
      sw.*(o->flag) = true;
    } else if (IsSwitchGroup(arg)) {
      ApplyGroup(sw, arg);
    } else if (sw.baseArg.empty()) {
      sw.baseArg = Trim(arg);
    }
  }
  return sw;
}

std::string CommandLineProblem(const std::vector<std::string>& args) {
  bool haveName = false;
  for (const std::string& arg : args) {
    if (FindLong(arg) || IsSwitchGroup(arg)) continue;
    if (arg.size() > 1 && arg[0] == '-')
      return "unknown switch \"" + arg + "\" (kestrune --help lists the switches)";
    if (Trim(arg).empty()) continue;
    if (haveName)
      return "more than one data file name given (\"" + arg + "\"); give at most one";
    haveName = true;
  }
  return std::string();
}

}  // namespace ks
