// The program's entry: command line, start-up and the main loop.
#pragma once

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace ks {

struct State;
struct Platform;
struct Switches;
struct OpenResult;

inline constexpr const char* kProgramName = "kestrune.";  // stored program name
inline constexpr const char* kVersion = "1.0.0";
// The names the platform is given: the program's name in the terminal's
// notices, the prefix of its device mapping variables, and its directory
// under the per-user data directory.
inline constexpr const char* kDisplayName = "Kestrune";
inline constexpr const char* kDeviceEnvPrefix = "KESTRUNE_";
inline constexpr const char* kDataDirName = "kestrune";
// Gives the platform those names.
void NameThePlatform(Platform& pf);

// Reads the arguments one by one into the switches and the base name.
Switches ParseCommandLine(const std::vector<std::string>& args);
// The usage text of "/?" (also the document file), as lines.
std::vector<std::string> UsageText();

// Start-up: returns with st.key holding the first key for the main loop.
void Startup(State& st, Platform& pf);
// The main loop, until Esc; ends through the exit path.
void MainLoop(State& st, Platform& pf);
// The message of a fatal end, centred on the row; printed also under "/X".
void FatalMessage(Platform& pf, int row, const std::string& text);
// Writes the text of rows firstRow..lastRow to out, how standard error
// repeats the message of a fatal end: each run of non-blank rows as one
// paragraph, wrapped at words within 79 columns, in UTF-8.
void ReportScreenText(const Platform& pf, std::FILE* out, int firstRow = 1, int lastRow = 25);
// An error number in words with its number, for a line on standard error.
std::string ErrorText(int error);
// Takes the lock on the data file (base name + ".dat") for the rest of the
// run; when another copy holds it, says so and ends (status 1). A file that
// cannot be opened, is not a regular file, or whose directory takes no new
// file ends the run with the open-failure message.
void TakeDataLock(State& st, Platform& pf);
// The end for an open step that failed, as TakeDataLock and
// EndWithOpenFailure end; nothing when it succeeded.
void EndUnlessOpened(State& st, Platform& pf, const OpenResult& opened);
// "Could not open file: <<name>> reason #n" on a cleared screen, and the
// end (status 1); nothing is stored.
void EndWithOpenFailure(State& st, Platform& pf, int error);
// Gives the lock back (done by every end of the program).
void GiveBackDataLock(State& st);
// The exit status of a quiet run that gave up waiting for the resident
// program to give the data file back (EX_TEMPFAIL).
inline constexpr int kExitTempFail = 75;
// Runs the whole program (start-up, main loop, exit); returns the exit status.
// The process is to end with it: the slots are left to the end of the process.
int RunProgram(State& st, Platform& pf);

// --- Command line ---
// True for an argument made only of switches ("/X", "/x", "/X/O", "-X").
bool IsSwitchGroup(const std::string& arg);
// "" when the arguments make sense, else a one-line reason (an unknown "-"
// switch, a second data file name).
std::string CommandLineProblem(const std::vector<std::string>& args);
// A date YYYY-MM-DD (1980 to 2050) as its DayNumber; false when it is none.
bool ParseIsoDate(const std::string& text, int& day);

// --- Start-up pieces ---
// The longest base name: a file name made from it (the longest extension
// is 4 characters) must fit the system's path limit.
inline constexpr int kMaxBaseName = PATH_MAX - 5;
// True when the program's directory is the home of its data and first-run
// files: it can be written and is no installed program's bin directory.
bool ProgramDirHoldsData(const std::string& progDir);
// The default base name: the program directory + the first 8 characters of
// the program name, or the per-user data directory when the program
// directory does not hold the data (made where missing, when makeDataDir).
std::string DefaultBaseName(const std::string& progDir, Platform& pf, bool makeDataDir = true);
// The base name from the default, "KESTRUNE" and the command-line name, cut
// before the first "." of its last path component (a leading dot stays).
std::string ChooseBaseName(const std::string& defaultBase, const std::string& envName,
                           const std::string& argName);
// The executable (readlink of /proc/self/exe) and its directory, unless
// already given in st.
void FindExecutable(State& st);
// st.baseName from the arguments, "KESTRUNE" and the default (a run that
// only reads passes makeDataDir false: it makes no directory).
void FormBaseName(State& st, Platform& pf, bool makeDataDir = true);
// The document file and the "ks" script, in the program directory.
void WriteFirstRunFiles(State& st, Platform& pf);
// The sample records of a new file from the HelpStore (file 1), dated day.
void LoadSampleRecords(State& st, Platform& pf, int day);
// "KSK1".."KSK3" formatted for KeyFields 1..3 into st.envKey; raw values
// into raw[1..3].
void FormatEnvironmentKeys(State& st, Platform& pf, std::string raw[4]);
// The start-of-run record check of slots slotCount down to 2: caps records left open
// from an earlier day, clears records older than the cut-off and, with stop
// set, stops the open records whose keys match the non-empty raw keys.
void StartOfRunCheck(State& st, int today, int yesterday, int now, bool stop,
                     const std::string raw[4], bool expire = true);
// What the start-of-run check closed at 24 hours, as one sentence ("" when
// nothing).
std::string ClosedAtDayEndText(const State& st);
// The first help message: 10, 58, 59 or 13.
int FirstHelpMessage(const State& st, Platform& pf);


// --- Main loop pieces ---
// Acts on one key of the data screen, and runs the screen it opens.
void DispatchKey(State& st, Platform& pf, const std::string& key);
// Runs while no key is waiting (clock, screen saver); returns the key that
// arrived. shown is the clock value last shown.
std::string IdleLoop(State& st, Platform& pf, int& shown);
// Stores and ends the program (Esc on the data screen).
void ExitPath(State& st, Platform& pf);
// The same end for a quiet run, whose first key is that Esc: the exit
// path's store and farewell, then the exit status is returned to the caller
// instead of being handed up as a ProgramEnd.
int QuietRunEnd(State& st, Platform& pf);
// The terminal went away or the program was told to end: stores the pending
// edit and the data file, gives the terminal back and ends.
void HangupEnd(State& st, Platform& pf);
// A UI whose kernel has ended (the resident shell ended with it): stores
// the pending edit and the data file, gives the terminal back, says so on
// standard error and ends.
[[noreturn]] void KernelGoneEnd(State& st, Platform& pf);
// After a pop-down: the kernel holds the image, so this UI process closes
// its files, gives the terminal back and ends.
void EndPoppedDown(State& st, Platform& pf);
// At a pop-up, when the data file is not as the pop-down stored it: its
// records are taken, the image's screen state and options are kept (the
// current and previous record found again by date, start and keys, else the
// newest); a file that cannot be read leaves the image as it was.
void ReloadKeepingScreen(State& st, Platform& pf);
// A UI process started by the resident kernel at a pop-up: carries on from
// the image the kernel sends and returns the exit status.
int RunResidentUi(State& st, Platform& pf);
// Where every end of a run arrives: gives the terminal back, repeats a
// fatal end's message on standard error, gives the lock back; the status.
int EndOfRun(State& st, Platform& pf, int status);
// The farewell line printed at the end of a run.
inline constexpr const char* kFarewellText = "Your time records are stored.  Goodbye from Kestrune!";
// What a UI whose kernel has ended says as it ends.
inline constexpr const char* kKernelGoneText =
    "kestrune: the resident kernel is gone, so the resident shell has ended";

}  // namespace ks
