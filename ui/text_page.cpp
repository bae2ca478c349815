// One screen of 80-byte text records with the search hit blinking, and the
// case-blind search through a file of them.
#include <algorithm>
#include <cctype>

#include "ui/ui.h"
#include "ui/viewer.h"
#include "platform/platform.h"
#include "store/store.h"

namespace ks {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "###,###": seven places with a thousands comma.
std::string Progress7(long n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  if (out.size() < 7) out.insert(0, 7 - out.size(), ' ');
  return out;
}

long TotalRecords(const Platform& pf, int no) {
  long length = FileLength(pf.files, no);
  return length > 0 ? length / 80 : 0;
}

}  // namespace

void ShowTextPage(State& st, Platform& pf, ViewerState& v) {
  SetColorByte(pf, v.colour);
  long total = TotalRecords(pf, v.fileNo);
  // The last page ends on the lowest row the user sees.
  const bool lastLeftOut = ShownRows(pf) < kRows && v.spareRow == kTextPageRows;
  const int lastShown = lastLeftOut ? kTextPageRows - 1 : kTextPageRows;
  if (total < v.top + lastShown + 1) v.top = total - lastShown - 1;
  if (v.top < v.first) v.top = v.first;
  SetSpareRow(pf.screen, v.spareRow);
  for (int row = 1; row <= kTextPageRows; ++row) {
    long rec = v.top + row;
    std::string buffer(80, ' ');
    // The last record (the closing page break) is never shown, and a short
    // file leaves the rows below its end blank.
    if (rec < total) GuardedReadRecord(st, pf, buffer, v.fileNo, rec, v.error);
    Locate(pf.screen, row, 1);
    Print(pf.screen, buffer);
    if (rec == v.hitRecord && v.hitLength > 0 && v.hitColumn >= 1 && v.hitColumn <= 80) {
      SetColor(pf.screen, v.colour / 8 + 16, v.colour % 8);
      Locate(pf.screen, row, v.hitColumn);
      Print(pf.screen, buffer.substr(v.hitColumn - 1, v.hitLength));
      SetColorByte(pf, v.colour);
    }
  }
}

void FindText(State& st, Platform& pf, ViewerState& v) {
  long found = 0;
  size_t column = 0;
  if (!v.searchText.empty()) {
    long total = TotalRecords(pf, v.fileNo);
    std::string pattern = Lower(v.searchText);
    long start = v.top < v.hitRecord ? v.hitRecord + 1 : v.top;
    auto search = [&](long from, long to) {
      for (long rec = from; rec <= to && v.error == 0; ++rec) {
        Locate(pf.screen, 12, 35);
        Print(pf.screen, Progress7(rec));
        FlushProgress(pf);
        std::string buffer(80, ' ');
        GuardedReadRecord(st, pf, buffer, v.fileNo, rec, v.error);
        if (v.error != 0) return false;
        size_t at = Lower(buffer).find(pattern);
        if (at != std::string::npos) {
          found = rec;
          column = at + 1;
          return true;
        }
      }
      return false;
    };
    if (!search(std::max(start, 1L), total) && v.error == 0) search(std::max(v.first, 1L), start);
  }
  if (found > 0) {
    v.top = found - 23;
    v.hitRecord = found;
    v.hitColumn = static_cast<int>(column);
    v.hitLength = static_cast<int>(v.searchText.size());
  } else {
    v.searchText.clear();
    v.hitRecord = 0;
    v.hitColumn = 0;
    v.hitLength = 0;
  }
  if (v.top < v.first) v.top = v.first;
}

}  // namespace ks
