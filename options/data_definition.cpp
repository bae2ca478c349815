// The Data Definition screen: column headings, the key-field layout, the
// characters of numbers, expense decimals and the billing rate.
#include <algorithm>
#include <iterator>

#include "store/option_lists.h"
#include "options/options.h"
#include "platform/platform.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

// Describes the Data Definition screen as a table of rows and supplies the functions that table
// refers to. The key-field rows hand over to editors that work on the stored layout, and after
// every row AfterRow repairs that layout and rebuilds the field table from it. The billing rate on
// row 14 decides what row 15 is: hidden, an amount typed as a number, or the number of a key
// field. Both forms of row 15 share one stored value.
constexpr int kBillingRow = 15;
constexpr int kRateLast = 31;   // the rate is edited on columns 23 to 31
constexpr float kMaxRate = 99999.99f;

bool BillingShown(const State& st, const RowDesc&) { return GetByte(st.sb, pos::kBillingRate) != entry::kBillingNone; }

// The second label is padded to the 16 characters of the first, so both take the same width.
std::string BillingLabel(const State& st, const RowDesc&) {
  return GetByte(st.sb, pos::kBillingRate) == entry::kBillingConstant ? "Billing constant" : "     Billing key";
}

// Declared ahead of the table because RateChanged needs a row of kRows, while kRows itself names
// RateChanged.
const RowDesc& BillingRowDesc();

// Row 15 follows "Billing rate" as it changes: the value of the kind left
// is kept, the kept value of the new kind comes back (a constant of none
// yet is 0.00, a key none), so a key's number never becomes a constant
// rate nor a constant a key.
void RateChanged(State& st, Platform& pf, const RowDesc&) {
  auto& kept = st.billingKept;
  const float value = GetSingle(st.sb, pos::kBillingConstant);
  if (kept.kind == entry::kBillingConstant) kept.constant = value;
  if (kept.kind == entry::kBillingKey) kept.key = value;
  kept.kind = GetByte(st.sb, pos::kBillingRate);
  if (kept.kind == entry::kBillingConstant) SetSingle(st.sb, pos::kBillingConstant, kept.constant);
  if (kept.kind == entry::kBillingKey) SetSingle(st.sb, pos::kBillingConstant, kept.key);
  if (!st.sw.quiet) {
    Locate(pf.screen, kBillingRow, 1, false);
    Print(pf.screen, std::string(50, ' '));
  }
  ShowRow(st, pf, BillingRowDesc());
}

// After every row: row 15 follows "Billing rate", the layout goes back into
// the settings and the field table is built from it.
ScreenStep AfterRow(State& st, Platform& pf, RowScreen& run) {
  ScreenStep step = ScreenStep::kStay;
  uint8_t rate = GetByte(st.sb, pos::kBillingRate);
  // run.memo is the rate seen at the last check. RunOptionScreen sets it from the settings before
  // the run, so a redraw is asked for only after a real change.
  if (rate != run.memo) {
    if (!st.sw.quiet) {
      Locate(pf.screen, kBillingRow, 1, false);
      Print(pf.screen, std::string(50, ' '));
    }
    run.memo = rate;
    step = ScreenStep::kRedraw;
  }
  // The field table is built from the settings, so the corrected separators must be written back
  // before BuildFieldTable runs.
  KeyLayout l = ReadLayout(st);
  KeepSeparators(l);
  WriteLayout(st, l);
  BuildFieldTable(st);
  return step;
}

// The screen's own rows: the headings, the key layout and the billing
// rate's value (its label and editor follow "Billing rate").
constexpr RowDesc kOwnRows[] = {
    {.row = 3, .at = {pos::kHeadingsString, 1}, .kind = RowKind::kLine, .last = 73, .width = 0,
     .help = msg::kKeyLabels},
    {.row = 4, .kind = RowKind::kSpecial, .help = msg::kKeySeparators, .edit = SeparatorRow, .arg = 1},
    {.row = 5, .kind = RowKind::kSpecial, .help = msg::kKeyBorders, .edit = BorderRow, .arg = 1},
    {.row = 6, .kind = RowKind::kSpecial, .help = msg::kKeySeparators, .edit = SeparatorRow, .arg = 2},
    {.row = 7, .kind = RowKind::kSpecial, .help = msg::kKeyBorders, .edit = BorderRow, .arg = 2},
    {.row = 8, .kind = RowKind::kSpecial, .help = msg::kKeySeparators, .edit = SeparatorRow, .arg = 3},
    {.row = 9, .kind = RowKind::kSpecial, .help = msg::kKeyBorders, .edit = BorderRow, .arg = 3},
    {.row = 10, .kind = RowKind::kSpecial, .help = msg::kKeySeparators, .edit = SeparatorRow, .arg = 4},
    {.row = kBillingRow, .at = pos::kBillingConstant, .kind = RowKind::kSpecial,
     .help = SettingAt(pos::kBillingConstant).help, .edit = BillingRow, .shown = BillingShown,
     .labelOf = BillingLabel},
};

// With them, the settings the settings table places on the screen.
constexpr SettingRowHook kHooks[] = {{.at = pos::kBillingRate, .changed = RateChanged}};
constexpr auto kRows = OptionScreenRows<val::kScreenDataDefinition, std::size(kOwnRows)>(kHooks, kOwnRows);

const RowDesc& BillingRowDesc() {
  for (const RowDesc& r : kRows)
    if (r.row == kBillingRow) return r;
  return kRows.back();
}

const ScreenDesc kScreen{.code = val::kScreenDataDefinition, .title = "Data Definition", .help = msg::kDataDefinitionScreen, .rows = kRows,
                         .tag = "0cD", .drawExtra = DrawLayoutDiagram, .afterRow = AfterRow, .spareRow = 2};

}  // namespace

// Row 15: the constant rate as a number, or the key that holds the rate.
std::string BillingRow(State& st, Platform& pf, const RowDesc& row, int mode) {
  float value = GetSingle(st.sb, row.at);
  if (GetByte(st.sb, pos::kBillingRate) == entry::kBillingConstant) {
    if (mode == kModeEdit) SetByte(st.sb, pos::kHelpNumber, msg::kBillingRate);
    uint8_t decimal = GetByte(st.sb, pos::kDecimalChar);
    std::string text = FormatNumber(st, pf, value, 5, 2, GetByte(st.sb, pos::kThousandsDelimiter),
                                    true, decimal, "");
    // A run that ends inside the editor (the window closed) keeps the rate.
    struct KeepRate {
      State& st;
      // The callback refers to the local text, so it must not outlive this call; the destructor
      // clears it on every way out, exceptions included.
      ~KeepRate() { st.storeRowEdit = nullptr; }
    } keep{st};
    if (mode == kModeEdit) {
      st.storeRowEdit = [&text, &row, decimal](State& s) {
        SetSingle(s.sb, row.at, std::min(ParseNumber(text, decimal), kMaxRate));
        MarkChanged(s);
      };
    }
    std::string key = LineEditor(st, pf, row.row, kValueCol, kRateLast, text, mode, true);
    if (mode == kModeEdit) {
      st.storeRowEdit = nullptr;
      // The rate the row shows: 5 integer digits and 2 decimals at most.
      float rate = ParseNumber(text, decimal);
      // A typed 123456 is stored as 99999.99, and NoteLimits gets both ends of the range, 0 and
      // 99999.99, in the user's own number format.
      if (rate > kMaxRate) {
        rate = kMaxRate;
        const uint8_t delimiter = GetByte(st.sb, pos::kThousandsDelimiter);
        NoteLimits(st, FormatNumber(st, pf, 0, 1, 2, delimiter, true, decimal, ""),
                   FormatNumber(st, pf, kMaxRate, 5, 2, delimiter, true, decimal, ""));
      }
      SetSingle(st.sb, row.at, rate);
      // Shown again as the number it was read as.
      std::string shown = FormatNumber(st, pf, GetSingle(st.sb, row.at), 5, 2,
                                       GetByte(st.sb, pos::kThousandsDelimiter), true, decimal, "");
      LineEditor(st, pf, row.row, kValueCol, kRateLast, shown, kModeDisplay);
    }
    return key;
  }
  if (mode == kModeEdit) SetByte(st.sb, pos::kHelpNumber, msg::kBillingKey);
  // The shared value may still be an amount from the constant setting. Only 1 to 4 passes as a
  // key, cut to a whole number: 2.5 gives 2, but 25 gives 0.
  uint8_t k = value >= 1 && value <= 4 ? static_cast<uint8_t>(value) : 0;
  std::string key = OptionChooser(st, pf, listid::kKeyFields, row.row, kValueCol, k, mode);
  SetSingle(st.sb, row.at, k);
  return key;
}

const ScreenDesc& DataDefinitionScreen() { return kScreen; }

void KeepBillingValue(State& st) {
  auto& kept = st.billingKept;
  kept.kind = GetByte(st.sb, pos::kBillingRate);
  const float value = GetSingle(st.sb, pos::kBillingConstant);
  if (kept.kind == entry::kBillingConstant) kept.constant = value;
  if (kept.kind == entry::kBillingKey) kept.key = value;
}

}  // namespace ks
