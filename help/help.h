// The HelpStore at the end of the executable, and the welcome screen.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"
#include "store/store.h"

namespace ks {

struct State;
struct Platform;

// Finds the HelpStore block at the end of the file open as file number no
// and writes the bases (help, welcome, quick-start, sample, manual, manual
// position) into the settings. False when the block is missing or damaged.
bool LocateHelpStore(State& st, Platform& pf, int no);

// The block's first record: this text, then the decimal count of the block
// records that follow it, padded with spaces to 80.
inline constexpr const char* kHelpStoreMarker = "KESTRUNE HELPSTORE 1 ";
// Highest record number a settings pair can hold.
inline constexpr long kMaxHelpRecord = 32767;

// The welcome pages shown at start-up.
void WelcomeScreen(State& st, Platform& pf);

}  // namespace ks
