// Copy of the running program to the directory that stands for drive A.
#pragma once

namespace ks {

struct State;
struct Platform;

void CopyProgram(State& st, Platform& pf);

}  // namespace ks
