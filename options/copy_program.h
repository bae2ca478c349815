// "Copy Kestrune": the running program, with its help texts and manual,
// copied record by record to drive A (the directory KESTRUNE_A names).
#pragma once

namespace ks {

struct State;
struct Platform;

// Copies the program file (file 1) to "kestrune" on drive A as file 99,
// showing the percentage on row 21; a failure shows the target's name and
// the error's message. Returns to the caller, which redraws its screen.
void CopyProgram(State& st, Platform& pf);

}  // namespace ks
