// The data screen: layout and rows, navigation, field editing and timing.
#pragma once

#include <string>

namespace ks {

struct State;
struct Platform;

// --- Layout and rows ---
void DrawFrame(State& st, Platform& pf);
void ShowClockLine(State& st, Platform& pf);
void RedrawRecords(State& st, Platform& pf);
void RefreshScreen(State& st, Platform& pf);
void KeyUp(State& st, Platform& pf);
void KeyDown(State& st, Platform& pf);
void KeyPgUp(State& st, Platform& pf);
void KeyPgDn(State& st, Platform& pf);
void KeyHome(State& st, Platform& pf);
void KeyEnd(State& st, Platform& pf);

// --- Field editing ---
void TypeChar(State& st, Platform& pf, const std::string& key);
void MoveRight(State& st, Platform& pf);
void MoveLeft(State& st, Platform& pf);
void JumpRight(State& st, Platform& pf);
void JumpLeft(State& st, Platform& pf);
void SeparatorKey(State& st, Platform& pf);
void DeleteChar(State& st, Platform& pf);
void BackspaceKey(State& st, Platform& pf);
void ToggleInsert(State& st, Platform& pf);
void CycleKeyValue(State& st, Platform& pf, bool forwards);
void StoreField(State& st, Platform& pf);
void InvalidKey(State& st, Platform& pf);
// Formats a typed key value into KeyField k as the key editor does
// (right-aligned, split at the separator, or left-aligned).
std::string FormatKeyValue(const State& st, int field, const std::string& value);

// --- Timing ---
void StartRecord(State& st, Platform& pf, bool backdate);
void StopRecord(State& st, Platform& pf);
void DeleteOrArm(State& st, Platform& pf);
void PurgeRecords(State& st, Platform& pf);
void NewLine(State& st, Platform& pf);
// Computes and stores record rec's total; row is its screen row (0 or a row
// outside the record area: nothing is printed).
void ComputeTotal(State& st, Platform& pf, int row, int rec);
int InterruptedTotal(State& st, int rec, bool& interrupted);

}  // namespace ks
