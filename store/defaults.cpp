// The settings a new data file receives and the values rewritten at every
// start, from the settings table.
#include <string>

#include "store/option_lists.h"
#include "store/store.h"

namespace ks {

namespace {

// The blanks put each word over its field at the default widths 10, 9, 5 and 26: "Task" starts in
// column 14, inside the second field's 11..19. Changing those widths calls for new spacing here.
constexpr const char* kDefaultHeadings = "  Project    Task   Code     Remarks";

}  // namespace

void PutNewFileValue(SettingsBlock& sb, const SettingRow& row) {
  if (row.text) SetBytes(sb, row.at, std::string_view(row.text, static_cast<size_t>(row.bytes)));
  else if (row.bytes == 1) SetByte(sb, row.at, static_cast<uint8_t>(row.value));
}

// Derives every help address from one base so that they move together; the manual position goes
// back to the start of the manual.
void SetHelpBases(SettingsBlock& sb, int base) {
  SetPair(sb, pos::kHelpBase, base);
  SetPair(sb, pos::kWelcomeBase, base + kWelcomeOffset);
  SetPair(sb, pos::kQuickStartBase, base + kQuickStartOffset);
  SetPair(sb, pos::kSampleBase, base + kSampleOffset);
  SetPair(sb, pos::kManualBase, base + kManualOffset);
  SetPair(sb, pos::kManualPosition, base + kManualOffset);
}

std::string DefaultExportHeader(const std::string& baseName) {
  // The name as the export screen shows and edits it: in the code page's
  // letters when they spell the path, else the system's own bytes (which
  // are opened as they stand).
  std::string name = HostTextToCp437(baseName);
  if (HostName(name) != baseName) name = baseName;
  std::string s = std::string(20, ' ') + name + ".exp" + std::string(60, ' ');
  return s.substr(0, 80);
}

void NewFileDefaults(State& st) {
  SettingsBlock& sb = st.sb;
  sb.h[0].clear();
  sb.h[1].assign(80, '\0');
  sb.h[2] = st.baseName;
  sb.h[3].assign(80, '\x03');
  sb.h[4].assign(80, 'z');
  sb.h[5] = kDefaultHeadings;
  sb.h[6] = DefaultExportHeader(st.baseName);
  sb.h[7].assign(6, '\0');
  sb.h[8].assign(80, '\0');
  for (const SettingRow& r : SettingsTable()) PutNewFileValue(sb, r);
  SetHelpBases(sb, static_cast<int>(kDefaultHelpBase));
}

void ApplyStartupValues(State& st) {
  SettingsBlock& sb = st.sb;
  for (const SettingRow& r : SettingsTable())
    if (r.start) PutNewFileValue(sb, r);
  SetHelpBases(sb, static_cast<int>(kDefaultHelpBase));
  // The typing mode doubles as the cursor's first scan line (0..7).
  if (GetByte(sb, pos::kInsertMode) > 7) SetByte(sb, pos::kInsertMode, 4);
}

}  // namespace ks
