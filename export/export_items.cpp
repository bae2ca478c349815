// The items of one exported record and its line in the comma, tab or fixed
// layout; the export date range test and the export file name.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "store/option_lists.h"
#include "export/export.h"
#include "platform/cp437.h"
#include "store/rules.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

// Turns one ring slot into one line of export text without changing the State. ReadExportFormat
// gathers the settings, BuildExportItems formats a cleaned copy of the record into separate items,
// and ExportLine joins them for the comma, tab or fixed layout. The same ExportFormat has to go to
// both later steps, because its codes decide how a time is formatted and also whether it is
// quoted. The range test works apart from this path, on the stored date bytes that RecordBytes
// hands out.
constexpr char kTab = '\t';
constexpr size_t kIdWindow = 8;
// The windows in ExportLine fill columns 1 to 87 (8 + 50 + 6 + 8 + 5 + 5 + 5); the last two
// columns stay blank.
constexpr size_t kFixedLine = 89;

// The result is a view into the caller's text, which must outlive it. All-blank text returns
// early, since substr at npos would throw.
std::string_view TrimBlanks(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string_view TrimLeading(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string_view() : s.substr(b);
}

void AppendQuoted(std::string& line, std::string_view s) {
  line += '"';
  line += s;
  line += '"';
}

// A key text for the comma layout: its quotes and commas cannot end the item.
void AppendCommaKey(std::string& line, std::string_view key) {
  line += '"';
  // Each replacement is one byte for one byte, so a,"b" becomes a;`b`.
  for (char c : TrimBlanks(key)) line += c == '"' ? '`' : c == ',' ? ';' : c;
  line += '"';
}

// Copies item into the window of the fixed line at column col (1-based), cut
// to width.
void PutWindow(std::string& line, size_t col, size_t width, const std::string& item) {
  // As many columns are replaced as are put in, so the line keeps its length and a short item
  // leaves blanks: a 7-column date leaves column 72 blank.
  line.replace(col - 1, std::min(width, item.size()), item.substr(0, width));
}

}  // namespace

std::string TimekeeperId(const std::string& baseName) {
  size_t slash = baseName.find_last_of('/');
  return slash == std::string::npos ? baseName : baseName.substr(slash + 1);
}

ExportFormat ReadExportFormat(const State& st) {
  ExportFormat f;
  f.dateCode = GetByte(st.sb, pos::kExportDateFormat);
  f.timeCode = GetByte(st.sb, pos::kExportTimeOfDay);
  f.elapsedCode = GetByte(st.sb, pos::kExportElapsed);
  uint8_t layout = GetByte(st.sb, pos::kExportFileFormat);
  // Any other stored code falls back to the comma layout.
  f.layout = layout == entry::kFixedLength || layout == entry::kTabDelimited ? layout : entry::kCommaDelimited;
  f.unit = UnitTicks(st);
  const ExpenseDigits digits = ExpenseLayout(GetByte(st.sb, pos::kExpenseDecimalPos));
  f.expenseInt = digits.whole;
  f.expenseDec = digits.decimals;
  const std::string& base = st.sb.h[2].empty() ? st.baseName : st.sb.h[2];
  f.id = HostTextToCp437(TimekeeperId(base));  // the path is the system's: UTF-8
  // The copy is complete before the assignment, which matters because the trimmed view points into
  // f.id itself.
  if (f.layout != entry::kFixedLength) f.id = std::string(TrimBlanks(f.id));
  return f;
}

ExportItems BuildExportItems(const State& st, const ExportFormat& fmt, int slot) {
  ExportItems it;
  // The working copy: control characters and the placeholder of a record
  // not yet keyed read as blanks. Every position of the text area is made
  // printable, also those past the user field that only the fixed layout
  // shows, so that no NUL reaches the text file.
  std::string work = st.slot[static_cast<size_t>(slot)];
  // A record cut short is filled up with NULs, which the loop turns into blanks within the text
  // area.
  work.resize(std::max<size_t>(work.size(), kRecordLen), '\0');
  for (int p = 0; p < kLastTextPos; ++p) {
    // Unsigned, because with a signed char the codes above 127 would be negative and be blanked as
    // control characters.
    unsigned char c = static_cast<unsigned char>(work[static_cast<size_t>(p)]);
    if (c < 32 || c == kPlaceholder) work[static_cast<size_t>(p)] = ' ';
  }
  it.text = work.substr(0, kLastTextPos);
  for (int k = kFKey1; k <= kFUser; ++k) {
    int p = FieldAttr(st, k, kFtRecPos), n = FieldAttr(st, k, kFtRecLen);
    // A field that does not lie wholly within the text area leaves its key empty; the tab and
    // comma layouts still write its separator, so later items keep their place.
    if (p >= 1 && n >= 1 && p - 1 + n <= kLastTextPos)
      it.key[k - 1] = work.substr(static_cast<size_t>(p - 1), static_cast<size_t>(n));
  }

  float expense = RecExpense(st, slot);
  // A stored NaN or infinity is exported as zero.
  double x = std::isfinite(expense) ? expense : 0.0;
  it.expense = FormatNumber(x, fmt.expenseInt, fmt.expenseDec, 0, true, '.', "");
  it.date = FormatDate(RecDate(st, slot), fmt.dateCode, true);
  it.start = FormatTicks(st.sb, RecStart(st, slot), fmt.timeCode, 0, 5, true);
  it.stop = FormatTicks(st.sb, RecStop(st, slot), fmt.timeCode, 0, 5, true);
  // The total is taken as stored, not worked out again, so ComputeTotal must have run after the
  // last change of times.
  it.elapsed = FormatTicks(st.sb, RecTotal(st, slot), fmt.elapsedCode, fmt.unit, 5, true);
  return it;
}

std::string ExportLine(const ExportItems& it, const ExportFormat& fmt) {
  if (fmt.layout == entry::kFixedLength) {
    std::string line(kFixedLine, ' ');
    PutWindow(line, 1, kIdWindow, fmt.id);
    PutWindow(line, 9, 50, it.text);
    PutWindow(line, 59, 6, it.expense);
    PutWindow(line, 65, 8, it.date);
    PutWindow(line, 73, 5, it.start);
    PutWindow(line, 78, 5, it.stop);
    PutWindow(line, 83, 5, it.elapsed);
    return line;
  }
  std::string line;
  line.reserve(128);
  if (fmt.layout == entry::kTabDelimited) {
    line = fmt.id;
    // Codes below 32 were blanked in the working copy, so no key holds a tab that would split it.
    for (const std::string& k : it.key) (line += kTab) += TrimBlanks(k);
    for (const std::string* s : {&it.expense, &it.date, &it.start, &it.stop, &it.elapsed})
      (line += kTab) += TrimLeading(*s);
    return line;
  }
  // Clock times keep their quotes and leading blank; numbers are bare.
  auto clockOrNumber = [&line](const std::string& s, uint8_t code) {
    line += ',';
    // The format code tells the two apart: one below 32, such as 12, is quoted, while a character
    // code such as '0' (48) is bare.
    if (code < 32) AppendQuoted(line, s);
    else line += TrimLeading(s);
  };
  AppendQuoted(line, fmt.id);
  for (const std::string& k : it.key) {
    line += ',';
    AppendCommaKey(line, k);
  }
  (line += ',') += TrimLeading(it.expense);
  (line += ',') += TrimLeading(it.date);
  clockOrNumber(it.start, fmt.timeCode);
  clockOrNumber(it.stop, fmt.timeCode);
  clockOrNumber(it.elapsed, fmt.elapsedCode);
  return line;
}

std::string_view RecordBytes(const State& st, int slot, int field, std::string& spare) {
  // The unsigned cast turns a negative field number into a huge one, so a single comparison
  // refuses both ends.
  if (slot < 0 || slot >= static_cast<int>(st.slot.size()) || static_cast<unsigned>(field) > 9u) return {};
  const int p = st.ft.a[field][kFtRecPos], n = st.ft.a[field][kFtRecLen];
  if (p < 1 || n < 1) return {};
  const std::string& rec = st.slot[static_cast<size_t>(slot)];
  const size_t from = static_cast<size_t>(p - 1), len = static_cast<size_t>(n);
  if (from + len <= rec.size()) return std::string_view(rec).substr(from, len);
  // For a 2-byte field whose first byte is the record's last, that byte is copied and the resize
  // adds one NUL.
  spare.assign(from < rec.size() ? std::string_view(rec).substr(from) : std::string_view());
  spare.resize(len, '\0');
  return spare;
}

bool ExportSelected(const State& st, int slot) {
  std::string spare;
  const std::string_view date = RecordBytes(st, slot, kFDate, spare);
  const char begin[2] = {static_cast<char>(GetByte(st.sb, pos::kExportBeginDate)),
                         static_cast<char>(GetByte(st.sb, SPos{pos::kExportBeginDate.h, pos::kExportBeginDate.p + 1}))};
  const char end[2] = {static_cast<char>(GetByte(st.sb, pos::kExportEndDate)),
                       static_cast<char>(GetByte(st.sb, SPos{pos::kExportEndDate.h, pos::kExportEndDate.p + 1}))};
  // Both bounds are included. The explicit length 2 keeps a NUL byte in the comparison, and the
  // empty view of an invalid slot sorts below any bound, so it is not selected.
  return date >= std::string_view(begin, 2) && date <= std::string_view(end, 2);
}

int RecordsOutsideExportRange(const State& st) {
  int n = 0;
  for (int i = 1; i <= st.slotCount; ++i)
    if (DateSet(st, i) && !ExportSelected(st, i)) ++n;
  return n;
}

std::string ExportFileName(const SettingsBlock& sb) {
  std::string name;
  const std::string& h6 = sb.h[static_cast<size_t>(pos::kExportFileName.h)];
  size_t from = static_cast<size_t>(pos::kExportFileName.p - 1);
  // A header string that ends before the name's position gives an empty name.
  if (from < h6.size()) name = h6.substr(from, 59);
  while (!name.empty() && static_cast<unsigned char>(name.back()) < 33) name.pop_back();
  return name;
}

}  // namespace ks
