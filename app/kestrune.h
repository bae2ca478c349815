// The program's entry: command line, start-up and the main loop.
#pragma once

#include <string>
#include <vector>

namespace ks {

struct State;
struct Platform;
struct Switches;

inline constexpr const char* kProgramName = "kestrune.";  // stored program name
inline constexpr const char* kVersion = "1.0.0";

// Reads the arguments one by one into the switches and the base name.
Switches ParseCommandLine(const std::vector<std::string>& args);
// The usage text of "/?" (also the document file), as lines.
std::vector<std::string> UsageText();

// Start-up: returns with st.key holding the first key for the main loop.
void Startup(State& st, Platform& pf);
// The main loop, until Esc; ends through the exit path.
void MainLoop(State& st, Platform& pf);
// Waits the seconds and ends the program.
void PauseAndEnd(State& st, Platform& pf, int seconds);
// Runs the whole program (start-up, main loop, exit); returns the exit status.
int RunProgram(State& st, Platform& pf);

}  // namespace ks
