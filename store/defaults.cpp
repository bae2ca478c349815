// The settings a new data file receives and the values rewritten at every start.
#include <string>

#include "store/option_lists.h"
#include "store/store.h"

namespace ks {

namespace {

struct ByteDefault {
  SPos at;
  uint8_t value;
};

// Single-character settings of a new file (every other position of header
// strings 1 and 8 is NUL).
constexpr ByteDefault kNewFileBytes[] = {
    {pos::kCurrentField, 1},       {pos::kInsertMode, 4},          {pos::kReserved4, val::kReservedBlank},
    {pos::kKey1Width, 10},         {pos::kKey1SepCol, 0},          {pos::kKey2Width, 9},
    {pos::kKey2SepCol, 10},        {pos::kKey3Width, 5},           {pos::kKey3SepCol, 19},
    {pos::kChanged, val::kChangedStore},          {pos::kRecordLength, kRecordLen}, {pos::kCursorRow, 1},
    {pos::kCursorCol, 1},          {pos::kFirstListRow, 5},        {pos::kLastListRow, 20},
    {pos::kRedraw, val::kRedrawAll},           {pos::kColors, 15 * 8 + 1},            {pos::kRecordCount5, 10},
    {pos::kTimeUnit, 1},           {pos::kSortField1, 6},          {pos::kSortField2, 7},
    {pos::kScreenCode, val::kScreenNone},       {pos::kUserWidth, 26},          {pos::kUserSepCol, 24},
    {pos::kKey1SepChar, 126},      {pos::kKey2SepChar, 126},       {pos::kKey3SepChar, 126},
    {pos::kUserSepChar, 126},      {pos::kExportDateFormat, entry::kDateNewExport},  {pos::kDecimalChar, entry::kPeriod},
    {pos::kHeaderCount, kHeaderRecords},
    {pos::kPhoneLine, 1},          {pos::kHoldDownKeys, 6},        {pos::kShortDateFormat, entry::kDateDayMonthName},
    {pos::kPurgeExported, entry::kNo},    {pos::kShowInterruptBy, entry::kInterruptBlink},   {pos::kScreenSaverDelay, 5},
    {pos::kExpenseDecimalPos, entry::kExpenseTwoDecimals}, {pos::kBootPopDown, entry::kNo},      {pos::kPopUpOpenRec, entry::kNo},
    {pos::kThousandsDelimiter, entry::kComma}, {pos::kCurrencyLoc, entry::kLeading},
};

// Values rewritten at every start (they are screen state and HelpStore
// addresses, not user settings).
constexpr ByteDefault kStartBytes[] = {
    {pos::kCurrentField, 1},    {pos::kChanged, val::kChangedStore},       {pos::kRecordLength, kRecordLen},
    {pos::kFirstListRow, 5},    {pos::kLastListRow, 20},    {pos::kRedraw, val::kRedrawAll},
    {pos::kEditedField, 0},     {pos::kReserved38, 0},      {pos::kSortField1, 6},
    {pos::kSortField2, 7},
};

constexpr const char* kRelease = "92a";
constexpr const char* kDefaultHeadings = "  Project    Task   Code     Remarks";

}  // namespace

void SetHelpBases(SettingsBlock& sb, int base) {
  SetPair(sb, pos::kHelpBase, base);
  SetPair(sb, pos::kWelcomeBase, base + kWelcomeOffset);
  SetPair(sb, pos::kQuickStartBase, base + kQuickStartOffset);
  SetPair(sb, pos::kSampleBase, base + kSampleOffset);
  SetPair(sb, pos::kManualBase, base + kManualOffset);
  SetPair(sb, pos::kManualPosition, base + kManualOffset);
}

std::string DefaultExportHeader(const std::string& baseName) {
  std::string s = std::string(20, ' ') + baseName + ".exp" + std::string(60, ' ');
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
  for (const ByteDefault& d : kNewFileBytes) SetByte(sb, d.at, d.value);
  SetBytes(sb, pos::kRelease, kRelease);
  SetBytes(sb, pos::kCurrencySymbol, "  $");
  SetHelpBases(sb, static_cast<int>(kDefaultHelpBase));
}

void ApplyStartupValues(State& st) {
  SettingsBlock& sb = st.sb;
  for (const ByteDefault& d : kStartBytes) SetByte(sb, d.at, d.value);
  SetBytes(sb, pos::kRelease, kRelease);
  SetHelpBases(sb, static_cast<int>(kDefaultHelpBase));
  // The typing mode doubles as the cursor's first scan line (0..7).
  if (GetByte(sb, pos::kInsertMode) > 7) SetByte(sb, pos::kInsertMode, 4);
}

}  // namespace ks
