// The text viewer: pages of 80-byte records from an open file (the manual,
// the report file shown on "Screen", the welcome pages), its search and
// prompts, and the print of the manual.
#pragma once

#include <cstdint>
#include <string>

#include "store/store.h"

namespace ks {

struct State;
struct Platform;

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
