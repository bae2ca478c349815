// Start-up: from the program's entry to the first key of the main loop.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "app/kestrune.h"
#include "ui/editors.h"
#include "ui/ui.h"
#include "help/help.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "resident/control.h"
#include "datascreen/datascreen.h"
#include "store/option_lists.h"
#include "store/store.h"

namespace ks {

namespace {

constexpr const char* kOpenFailureText = "Kestrune cannot open its own program file:";
constexpr const char* kHelpStoreDamagedText =
    "The help texts at the end of the program file are missing or damaged.";

// The "/?" screen: the usage text in green on black.
void ShowUsage(State& st, Platform& pf) {
  SetColor(pf.screen, 10, 0);
  Cls(pf.screen);
  Locate(pf.screen, 1, 1);
  for (const std::string& line : UsageText()) Print(pf.screen, line, true);
  PauseAndEnd(st, pf, 3);
}


// Opens the executable as file 1 and checks that it holds the HelpStore.
void OpenExecutable(State& st, Platform& pf) {
  int error = 0;
  GuardedOpenRandom(st, pf, st.exePath, kHelpFileNo, "r", 80, error);
  if (error != 0) {
    SetColor(pf.screen, 31, 4);
    FatalMessage(pf, 19, kOpenFailureText);
    FatalMessage(pf, 20, NumText(error) + NumText(__LINE__));
    // The name is on row 5 already, except in a quiet run, which draws nothing
    // until this end.
    FatalMessage(pf, 21, st.exePath);
    return PauseAndEnd(st, pf, 3);
  }
  if (!LocateHelpStore(st, pf, kHelpFileNo)) {
    SetColor(pf.screen, 31, 4);
    FatalMessage(pf, 19, kHelpStoreDamagedText);
    PauseAndEnd(st, pf, 3);
  }
}

// The HelpStore bases, found once before the data file is touched and put
// back after the start-up values (which hold the defaults for a block at its
// nominal place).
constexpr SPos kHelpStoreBases[] = {pos::kHelpBase,   pos::kWelcomeBase, pos::kQuickStartBase,
                                    pos::kSampleBase, pos::kManualBase,  pos::kManualPosition};

struct HelpStoreBases {
  int value[std::size(kHelpStoreBases)] = {};
};

HelpStoreBases SaveBases(const State& st) {
  HelpStoreBases b;
  for (size_t i = 0; i < std::size(kHelpStoreBases); ++i)
    b.value[i] = GetPair(st.sb, kHelpStoreBases[i]);
  return b;
}

void RestoreBases(State& st, const HelpStoreBases& b) {
  for (size_t i = 0; i < std::size(kHelpStoreBases); ++i)
    SetPair(st.sb, kHelpStoreBases[i], b.value[i]);
}

void CheckBaseName(State& st, Platform& pf) {
  if (static_cast<int>(st.baseName.size()) <= kMaxBaseName) return;
  Cls(pf.screen);
  Locate(pf.screen, 12, 1);
  Print(pf.screen, st.baseName, true);
  Print(pf.screen, std::string(std::min(kMaxBaseName, 79), '*'), true);
  Print(pf.screen, "The drive\\path\\filename is longer than can be handled by this program!", true);
  Print(pf.screen, "Please see the technical section of the manual for more.", true);
  PauseAndEnd(st, pf, 3);
}

void ResidentCopyCheck(State& st, Platform& pf) {
  // No copy of the program answers as resident here: the answer is 0.
  RoutineTag(st, pf, "siKS 1013 0");
  RoutineTag(st, pf, "SIKS 1013 0");
}

void WelcomeIfDue(State& st, Platform& pf) {
  if (st.sw.quiet || st.sw.popDown) return;
  if (GetByte(st.sb, pos::kBootPopDown) == entry::kYes) return;
  uint8_t welcome = GetByte(st.sb, pos::kWelcomeScreen);
  if (welcome == entry::kWelcomeOff) return;
  if (welcome == entry::kWelcomeOn || GetByte(st.sb, pos::kStartCount) < 12) WelcomeScreen(st, pf);
}

// The slot's stop holds no time, read in place.
bool RunningStop(const State& st, int i) {
  std::string spare;
  return ConstRecordView(st.ft, st.slot[static_cast<size_t>(i)]).Padded(kFStop, spare) == std::string_view("\0\0", 2);
}

// A record of the ring still runs (its date set, no stop time).
bool RecordRunning(const State& st) {
  for (int i = 1; i <= st.slotCount; ++i)
    if (DateSet(st, i) && RunningStop(st, i) && SlotTimesPossible(st, i)) return true;
  return false;
}

// "/O" and "/K" always open a record; "Open rec on boot" only while no
// record runs (a new one would interrupt it and stop its time), and never
// for a quiet run that only stops records ("/S", "/C").
bool OpensRecord(const State& st) {
  if (st.sw.open || st.sw.keys) return true;
  if (GetByte(st.sb, pos::kOpenRecOnBoot) == entry::kNo) return false;
  if (st.sw.quiet && (st.sw.stopMatching || st.sw.close)) return false;
  return !RecordRunning(st);
}

void ApplyOpenSwitches(State& st, Platform& pf) {
  if (!OpensRecord(st)) {
    SortRing(st, pf);
    return;
  }
  if (st.sw.noOpen) return;
  // The keys go into the new record itself: its refresh re-sorts the ring,
  // and the last slot need not be the new record when another starts later today.
  ApplyRedraw(st, pf, StartRecord(st, pf, false, st.sw.keys ? st.envKey : nullptr));
  if (st.sw.keys) SetByte(st.sb, pos::kRedraw, val::kRedrawAll);
}

void FirstHelp(State& st, Platform& pf) {
  int message = FirstHelpMessage(st, pf);
  SetByte(st.sb, pos::kHelpNumber, static_cast<uint8_t>(message));
  if (st.sw.quiet) {
    st.key = kKeyEsc;
    return;
  }
  ShowHelp(st, pf);
  pf.keys->Drain();
  SetByte(st.sb, pos::kHelpNumber, msg::kFirstField);
  RoutineTag(st, pf, "ID");
  st.key = (st.sw.popDown || GetByte(st.sb, pos::kBootPopDown) == entry::kYes) ? KeyF(4) : std::string();
}

// A record left running on an earlier day was closed at 24 hours: the help
// area says so, a quiet run says it on standard error.
void TellClosedAtDayEnd(State& st, Platform& pf) {
  const std::string text = ClosedAtDayEndText(st);
  if (text.empty()) return;
  if (st.sw.quiet) {
    std::fprintf(stderr, "kestrune: %s\n", text.c_str());
    return;
  }
  st.helpNote = text;
  ShowHelpNote(st, pf);
}

// The main program's settings before the loop, and "/C".
void BeforeLoop(State& st, Platform& pf) {
  st.firstRow = GetByte(st.sb, pos::kFirstListRow);
  st.lastRow = GetByte(st.sb, pos::kLastListRow);
  st.halfPage = static_cast<int>(RoundHalfEven((st.lastRow - st.firstRow) / 2.0 - 1));
  SetByte(st.sb, pos::kCursorRow, static_cast<uint8_t>(st.lastRow));
  SetByte(st.sb, pos::kCursorCol, static_cast<uint8_t>(FieldAttr(st, kFKey1, kFtStart)));
  if (st.sw.close) {
    if (st.sw.open || st.sw.keys) {
      SetWord(st.sb, pos::kCurrentIndex, GetWord(st.sb, pos::kCurrentIndex) - 1);
      SetWord(st.sb, pos::kPreviousIndex, 0);
      if (!st.sw.quiet && !st.sw.popDown && GetByte(st.sb, pos::kBootPopDown) != entry::kYes)
        st.key = kKeyEnd;
    }
    ApplyRedraw(st, pf, StopRecord(st, pf));
  }
  SetByte(st.sb, pos::kScreenCode, val::kScreenData);
}

}  // namespace

void FindExecutable(State& st) {
  if (st.exePath.empty()) st.exePath = ExecutablePath();
  if (st.progDir.empty()) st.progDir = DirectoryOf(st.exePath);
}

void FormBaseName(State& st, Platform& pf, bool makeDataDir) {
  std::string env = pf.getenv ? pf.getenv("KESTRUNE") : std::string();
  // The per-user directory is made only when the default is really used.
  std::string def = (env.empty() && st.sw.baseArg.empty()) ? DefaultBaseName(st.progDir, pf, makeDataDir)
                                                           : st.progDir;
  st.baseName = ChooseBaseName(def, env, st.sw.baseArg);
}

void Startup(State& st, Platform& pf) {
  // The main program's own tag, registered once before start-up proper.
  RoutineTag(st, pf, "KSalive");
  if (!st.sw.quiet) Locate(pf.screen, 1, 1);
  RoutineTag(st, pf, "in");
  if (st.sw.usage) return ShowUsage(st, pf);
  RoutineTag(st, pf, "DM");
  TsrEnableRefusalCodes();
  TsrEnableMouseSave();
  TsrEnableRefusalBeep();
  TsrRequestFastScreenCopy();
  RoutineTag(st, pf, "S1");
  RoutineTag(st, pf, "ph");

  SetColor(pf.screen, 15, 1);
  CenterPrint(st, pf, 3, "loading files.....");
  FindExecutable(st);
  RoutineTag(st, pf, "hm" + st.progDir);
  CenterPrint(st, pf, 5, std::string(5, '\xaf') + st.exePath + std::string(5, '\xae'));
  OpenExecutable(st, pf);
  HelpStoreBases bases = SaveBases(st);
  FormBaseName(st, pf);
  CheckBaseName(st, pf);

  RoutineTag(st, pf, "PH|" + st.progDir + "|" + st.baseName + "|");
  RoutineTag(st, pf, "fg");
  // The records are read after the welcome screen.
  OpenResult opened = OpenForChanging(st, pf, {.records = false});
  if (opened.error || opened.inUse) return EndUnlessOpened(st, pf, opened);
  if (pf.display && !TerminalHasColour(pf)) SetByte(st.sb, pos::kVideoMode, 7);
  if (st.newFile) WriteFirstRunFiles(st, pf);
  RoutineTag(st, pf, "FG");

  ResidentCopyCheck(st, pf);
  int ignored = 0;
  GuardedKill(st, pf, st.baseName + ".0*", ignored);

  RestoreBases(st, bases);  // the block as it really lies
  RoutineTag(st, pf, "SF" + GetBytes(st.sb, pos::kRelease, 3) +
                         NumText(GetByte(st.sb, pos::kReserved38)));
  if (GetByte(st.sb, pos::kInsertMode) > 7) SetByte(st.sb, pos::kInsertMode, 4);
  RoutineTag(st, pf, "SF");

  pf.rng.seed(static_cast<unsigned>(pf.clock->SecondsSinceMidnight() * 1000));
  uint8_t colours = GetByte(st.sb, pos::kColors);
  if (colours / 8 != colours % 8) SetColorByte(pf, colours);
  WelcomeIfDue(st, pf);

  if (int err = ReadRing(st, pf)) EndWithOpenFailure(st, pf, err);
  int today = TodayNumber(pf);
  // Dated the calendar day before today: "today - 1" would be day 0 of the
  // month on the 1st, a date that does not exist. Only a first run the user
  // sees gets them: a quiet or pop-down run made the file to hold what the
  // command line asked for, and samples there would count in its totals.
  if (st.newFile && !st.sw.quiet && !st.sw.popDown) LoadSampleRecords(st, pf, YesterdayNumber(pf));
  if (st.sw.manual && !st.sw.quiet) {
    SetByte(st.sb, pos::kHelpNumber, 0);
    ShowHelp(st, pf);
  }

  std::string raw[4];
  FormatEnvironmentKeys(st, pf, raw);
  StartOfRunCheck(st, today, YesterdayNumber(pf), NowTicks(pf), st.sw.stopMatching, raw, !ArchiveBlocked(st, pf));
  ApplyOpenSwitches(st, pf);
  if (!st.sw.quiet) DrawFrame(st, pf);
  SetWord(st.sb, pos::kCurrentIndex, st.slotCount);
  SetWord(st.sb, pos::kPreviousIndex, st.slotCount);
  RefreshScreen(st, pf);
  FirstHelp(st, pf);
  TellClosedAtDayEnd(st, pf);
  BeforeLoop(st, pf);
}

}  // namespace ks
