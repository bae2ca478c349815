// Help messages from the HelpStore, the help area, the manual viewer and the
// welcome screen.
#pragma once

#include <cstdint>
#include <string>

#include "error_ck/error_ck.h"
#include "platform/files.h"
#include "store/store.h"

namespace ks {

struct State;
struct Platform;

// Finds the HelpStore block at the end of the file open as file number no
// and writes the bases (help, welcome, quick-start, sample, manual, manual
// position) into the settings. False when the block is missing or damaged.
bool LocateHelpStore(State& st, Platform& pf, int no);

// The record distances from the help base, the default help base and
// SetHelpBases are in store/store.h.

// The block's first record: this text, then the decimal count of the block
// records that follow it, padded with spaces to 80.
inline constexpr const char* kHelpStoreMarker = "KESTRUNE HELPSTORE 1 ";
// Highest record number a settings pair can hold.
inline constexpr long kMaxHelpRecord = 32767;

void ShowHelp(State& st, Platform& pf);
// Selects help message n and shows it at once.
void ShowHelpNow(State& st, Platform& pf, int n);
// The answer to a key that means nothing here: its help message and the tone.
void InvalidKey(State& st, Platform& pf);
// The help-area tidy-up run by the store step: clears a shown message or
// shows a pending one.
void HelpTidy(State& st, Platform& pf);

// Text rows of a page of the viewer (the key bar is below them).
inline constexpr int kTextPageRows = 24;

struct ViewerState {
  int fileNo = kHelpFileNo;
  std::string key;
  long top = 0;
  long first = 0;
  int error = 0;
  std::string letters;
  uint8_t colour = 121;
  std::string searchText;
  long hitRecord = 0;
  int hitColumn = 0;
  int hitLength = 0;
  // The text row a 24-row terminal leaves out: the page's last (one line
  // less of a page), or a blank row of the text.
  int spareRow = kTextPageRows;
};

void ManualViewer(State& st, Platform& pf, ViewerState& v);
void ShowTextPage(State& st, Platform& pf, ViewerState& v);
void FindText(State& st, Platform& pf, ViewerState& v);
void WelcomeScreen(State& st, Platform& pf);

// Prints the manual (records after the manual base of file 1) on the chosen
// printer; error is the sequence's error number.
void PrintManual(State& st, Platform& pf, int& error);
// Opens the chosen printer as file 4: the port or report file for sequential
// output, or for "Screen" the report file as 80-byte records.
void OpenPrinter(State& st, Platform& pf, int& error);
// Reads a line on the current row after a prompt: typed characters,
// Backspace, Enter ends (true), Esc cancels (false).
bool ReadPromptLine(State& st, Platform& pf, const std::string& prompt, std::string& text);

}  // namespace ks
