// Tab and Shift-Tab in a key field: step the key through the values the ring
// already holds, in byte order, wrapping round at either end.
#include <string>

#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

// The nearest value above (forwards) or below m among the slots' keys.
bool Nearest(const State& st, int field, const std::string& m, bool forwards, std::string& found) {
  size_t len = m.size();
  const std::string none(len, '\0'), all(len, static_cast<char>(255));
  bool any = false;
  for (int i = 1; i <= st.slotCount; ++i) {
    std::string v = GetField(st, i, field);
    if (v == none) continue;  // empty slots never qualify
    bool fits = forwards ? (v > m && v < all) : (v < m && v > none);
    if (fits && (!any || (forwards ? v < found : v > found))) {
      found = v;
      any = true;
    }
  }
  return any;
}

}  // namespace

void CycleKeyValue(State& st, Platform& pf, bool forwards) {
  RoutineTag(st, pf, "jk");
  int f = CurrentField(st);
  if (f > kFKey3) return;
  int cur = CurrentIndex(st);
  // The screen holds the key only while it has an unstored edit; otherwise
  // it may show the blanks or dots of a repeated key, which must not be read.
  if (GetByte(st.sb, pos::kEditedField) == f) {
    SetByte(st.sb, pos::kEditedField, 0);
    MarkChanged(st);
    StoreKeyField(st, pf, f, false);
  }
  std::string m = GetField(st, cur, f);
  if (m.empty()) return;
  std::string found;
  if (!Nearest(st, f, m, forwards, found)) {
    std::string wrap(m.size(), forwards ? '\0' : static_cast<char>(255));
    if (!Nearest(st, f, wrap, forwards, found)) return;  // no key value anywhere
  }
  if (found != m) {
    SetField(st, cur, f, found);
    MarkChanged(st);
  }
  PrintAt(st, pf, GetByte(st.sb, pos::kCursorRow), FieldAttr(st, f, kFtStart), found);
}

}  // namespace ks
