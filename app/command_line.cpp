// The command line: switch groups ("/X", "/x", "/X/O", "-X"), the base name
// and the long options, and what makes no sense among them.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "app/kestrune.h"
#include "export/formats.h"
#include "report/summary.h"
#include "platform/calendar.h"
#include "store/store.h"

namespace ks {

namespace {

// Two tables tie the spelling of each switch and long option to members of Switches, so parsing is
// a lookup followed by a write through a member pointer. Both passes over the arguments try a long
// option first, then a switch group, then a data file name. ParseCommandLine fills a Switches and
// reports nothing; CommandLineProblem checks the same arguments one by one and, once they pass,
// has ToolProblem judge the parsed result as a whole. A problem comes back as one line of text, an
// empty string meaning none.
struct SwitchLetter {
  char letter;
  bool Switches::*flag;
};

// Letters stand here in upper case, since FindLetter raises only the typed character; a lower-case
// entry would never match.
constexpr SwitchLetter kSwitchLetters[] = {
    {'?', &Switches::usage},  {'X', &Switches::quiet},        {'P', &Switches::popDown},
    {'M', &Switches::manual}, {'O', &Switches::open},         {'K', &Switches::keys},
    {'N', &Switches::noOpen}, {'S', &Switches::stopMatching}, {'C', &Switches::close},
    {'E', &Switches::diskSwap}, {'D', &Switches::debug},
};

const SwitchLetter* FindLetter(char c) {
  // The cast to unsigned char matters: toupper is undefined for a negative char, which a byte of
  // UTF-8 text can be.
  char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const SwitchLetter& s : kSwitchLetters)
    if (s.letter == up) return &s;
  return nullptr;
}

// A long option: its flag, and where its value after "=" goes (none, one
// that may be left out, or one it needs).
enum class Value { kNone, kOptional, kRequired };

// A null flag marks an option that shows only through its string, so that string must not be empty
// when the option is given; a null into marks one without a value.
struct LongOption {
  const char* text;
  bool Switches::*flag;
  Value value = Value::kNone;
  std::string Switches::*into = nullptr;
};

constexpr LongOption kLongOptions[] = {
    {"--help", &Switches::usage},
    {"-h", &Switches::usage},
    {"--version", &Switches::version},
    {"--report", &Switches::report, Value::kOptional, &Switches::reportFile},
    {"--export", &Switches::exportRecords, Value::kOptional, &Switches::exportFormat},
    {"--import", &Switches::import, Value::kRequired, &Switches::importFile},
    {"--from", nullptr, Value::kRequired, &Switches::from},
    {"--to", nullptr, Value::kRequired, &Switches::to},
    {"--key1", nullptr, Value::kRequired, &Switches::key1},
    {"--key2", nullptr, Value::kRequired, &Switches::key2},
    {"--key3", nullptr, Value::kRequired, &Switches::key3},
    {"--ranges", nullptr, Value::kRequired, &Switches::ranges},
    {"--summary", &Switches::summary, Value::kOptional, &Switches::summaryPeriod},
    {"--json", &Switches::json},
    {"--color", nullptr, Value::kRequired, &Switches::color},
    {"--archive", &Switches::archive},
    {"--purge", &Switches::purge},
    {"--status", &Switches::status, Value::kOptional, &Switches::statusFormat},
};

}  // namespace

// A word made for switches: "/" followed by parts of at most three
// characters without a dot, each after its own "/" ("/Q", "/XQ", "/X/Q").
// A part of four or more characters, or a dot, makes the word a path
// ("/home/u/work", "/srv/t.dat"), which names the data file; so does a
// word whose parts before the last are a directory that exists
// ("/srv/kt/a"), however short its parts.
bool IsSwitchWord(const std::string& arg) {
  if (arg.empty() || arg[0] != '/') return false;
  // A word whose only slash is the first has no directory part to look up, so "/Q" skips the stat
  // while "/X/Q" asks for "/X".
  if (const size_t last = arg.rfind('/'); last > 0) {
    struct stat s;
    if (stat(arg.substr(0, last).c_str(), &s) == 0 && S_ISDIR(s.st_mode)) return false;
  }
  size_t part = 0;
  for (size_t i = 1; i < arg.size(); ++i) {
    // The count restarts at each slash: "/XQ/abc" passes with parts of 2 and 3, "/home" fails at
    // its fourth character.
    if (arg[i] == '/') part = 0;
    else if (arg[i] == '.' || ++part > 3) return false;
  }
  return true;
}

// Walks the word in pairs of a sign and a known letter, so "/X-o" is a group, while "/XO" (odd
// length) and "/Q" (no such letter) are not.
bool IsSwitchGroup(const std::string& arg) {
  if (arg.size() < 2 || arg.size() % 2 != 0) return false;
  for (size_t i = 0; i < arg.size(); i += 2) {
    if (arg[i] != '/' && arg[i] != '-') return false;
    if (!FindLetter(arg[i + 1])) return false;
  }
  return true;
}

// Call only with a word IsSwitchGroup accepted: the result of FindLetter is dereferenced without a
// null test.
static void ApplyGroup(Switches& sw, const std::string& arg) {
  for (size_t i = 1; i < arg.size(); i += 2) sw.*(FindLetter(arg[i])->flag) = true;
}

// The option the argument names ("--name" or "--name=value"), nullptr
// when none; *value gets what follows "=", *hasValue whether there was one.
static const LongOption* FindLong(const std::string& arg, std::string* value = nullptr,
                                  bool* hasValue = nullptr) {
  // Splits at the first "=", so a value may itself contain one; without any, substr takes the
  // whole word as the name.
  size_t eq = arg.find('=');
  std::string name = arg.substr(0, eq);
  for (const LongOption& o : kLongOptions) {
    if (name != o.text) continue;
    // A value on an option that takes none counts as no match, so "--json=1" ends as an unknown
    // switch in CommandLineProblem.
    if (eq != std::string::npos && o.value == Value::kNone) return nullptr;
    if (value) *value = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
    if (hasValue) *hasValue = eq != std::string::npos;
    return &o;
  }
  return nullptr;
}

// Of repeated options the last value wins, and names after the first are dropped;
// CommandLineProblem is what reports both.
Switches ParseCommandLine(const std::vector<std::string>& args) {
  Switches sw;
  for (const std::string& arg : args) {
    std::string value;
    if (const LongOption* o = FindLong(arg, &value)) {
      if (o->flag) sw.*(o->flag) = true;
      if (o->into) sw.*(o->into) = value;
    } else if (IsSwitchGroup(arg)) {
      ApplyGroup(sw, arg);
    } else if (sw.baseArg.empty()) {
      // A blank argument trims to nothing and leaves baseArg empty, so a later name can still fill
      // it.
      sw.baseArg = Trim(arg);
    }
  }
  return sw;
}

// On failure day keeps its old value; callers set it to 0 first and pass even an empty text,
// reading 0 as "no date given".
bool ParseIsoDate(const std::string& text, int& day) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  // Checking the digits first keeps stoi from throwing, or from taking a sign or a space as part
  // of a number.
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  int y = std::stoi(text.substr(0, 4)), m = std::stoi(text.substr(5, 2)), d = std::stoi(text.substr(8, 2));
  // The month is tested before MonthLength is asked, so that it sees only 1 to 12.
  if (y < 1980 || y > 2050 || m < 1 || m > 12 || d < 1 || d > MonthLength(y, m)) return false;
  day = DayNumber(y, m, d);
  return true;
}

// What is wrong with the long options taken together, "" when nothing.
static std::string ToolProblem(const Switches& sw) {
  int tools = int(sw.report) + int(sw.exportRecords) + int(sw.import) + int(sw.status) + int(sw.summary);
  if (tools > 1) return "give only one of --report, --export, --import, --status and --summary";
  if (sw.status && (sw.quiet || sw.popDown || sw.manual || sw.open || sw.keys || sw.noOpen ||
                    sw.stopMatching || sw.close || sw.diskSwap || sw.debug))
    return "--status takes no switches (only a data file name)";
  SummaryPeriod period;
  if (sw.summary && !sw.summaryPeriod.empty() && !ParseSummaryPeriod(sw.summaryPeriod, period))
    return "--summary=" + sw.summaryPeriod + " is not known (day, week or month)";
  if (sw.json && !sw.summary) return "--json goes with --summary (--export=json writes the records)";
  if (!sw.color.empty() && sw.color != "auto" && sw.color != "always" && sw.color != "never")
    return "--color=" + sw.color + " is not known (auto, always or never)";
  if (!sw.color.empty() && !sw.summary) return "--color goes with --summary";
  if (sw.exportRecords && !sw.exportFormat.empty()) {
    if (!FindRecordFormat(sw.exportFormat))
      return "unknown export format \"" + sw.exportFormat + "\" (" + RecordFormatNames() + ")";
  }
  if (sw.purge && !sw.exportRecords) return "--purge goes with --export";
  const bool narrows = !sw.from.empty() || !sw.to.empty() || !sw.key1.empty() ||
                       !sw.key2.empty() || !sw.key3.empty() || !sw.ranges.empty();
  // The summary passes here because dates, keys and the archive narrow it too; --ranges alone is
  // turned away from it just below.
  if ((sw.archive || narrows) && !sw.report && !sw.exportRecords && !sw.summary)
    return "--from, --to, --key1..3, --ranges and --archive go with --report, --export or --summary";
  if (!sw.ranges.empty() && sw.summary) return "--ranges goes with --report or --export";
  if (!sw.ranges.empty() && sw.ranges != "stored")
    return "--ranges=" + sw.ranges + " is not known (--ranges=stored takes the screens' ranges)";
  const std::string* keys[] = {&sw.key1, &sw.key2, &sw.key3};
  // SplitKeyRange finds neither a low nor a high bound in "..", whereas "a.." and "..b" each set
  // one.
  for (int k = 0; k < 3; ++k)
    if (*keys[k] == "..") return "--key" + std::to_string(k + 1) + "=.. names no bound";
  int from = 0, to = 0;
  if (!sw.from.empty() && !ParseIsoDate(sw.from, from))
    return "--from=" + sw.from + " is no date of the form YYYY-MM-DD (1980 to 2050)";
  if (!sw.to.empty() && !ParseIsoDate(sw.to, to))
    return "--to=" + sw.to + " is no date of the form YYYY-MM-DD (1980 to 2050)";
  // Zero stands for a date not given, so the order is compared only when both ends are there;
  // equal dates make a range of one day.
  if (from && to && from > to) return "--from=" + sw.from + " lies after --to=" + sw.to;
  return std::string();
}

// Returns the first problem met, in argument order; the options are judged together only after
// every single word has passed.
std::string CommandLineProblem(const std::vector<std::string>& args) {
  bool haveName = false;
  std::vector<const LongOption*> given;
  for (const std::string& arg : args) {
    std::string value;
    bool hasValue = false;
    if (const LongOption* o = FindLong(arg, &value, &hasValue)) {
      // The second of two would silently win over the first.
      if (o->flag != &Switches::usage && o->flag != &Switches::version &&
          std::find(given.begin(), given.end(), o) != given.end())
        return std::string(o->text) + " is given more than once; give it once";
      given.push_back(o);
      // Catches both "--from" and "--from=", which FindLong gives the same empty value.
      if (o->value == Value::kRequired && value.empty())
        return std::string(o->text) + " needs a value: " + o->text + "=...";
      // Here hasValue tells the two apart: "--report" alone is fine, "--report=" is not.
      if (o->value == Value::kOptional && hasValue && value.empty())
        return std::string(o->text) + "= needs a value after \"=\"";
      continue;
    }
    // Must come before the next test, which would refuse a valid "-X" for its leading dash.
    if (IsSwitchGroup(arg)) continue;
    if ((arg.size() > 1 && arg[0] == '-') || IsSwitchWord(arg))
      return "unknown switch \"" + arg + "\" (kestrune --help lists the switches)";
    // Blank arguments do not count as a name, in step with ParseCommandLine, which passes over
    // them.
    if (Trim(arg).empty()) continue;
    if (haveName)
      return "more than one data file name given (\"" + arg + "\"); give at most one";
    haveName = true;
  }
  return ToolProblem(ParseCommandLine(args));
}

}  // namespace ks
