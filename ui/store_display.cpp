// How the store's work shows on the screen: its status texts, the progress
// of the sort and of the start-up read, and the end after a failed store.
#include <algorithm>

#include "ui/ui.h"
#include "platform/platform.h"
#include "store/store.h"

namespace ks {

namespace {

void Trace(State& st, Platform& pf, std::string_view tag) { RoutineTag(st, pf, tag); }

void StatusMore(State& st, Platform& pf, const std::string& text) {
  if (!st.sw.quiet) Print(pf.screen, text);
}

void SortBegins(State& st, Platform& pf) {
  if (st.sw.quiet) return;
  int first = std::clamp<int>(GetByte(st.sb, pos::kFirstListRow), 1, kRows);
  int last = std::clamp<int>(GetByte(st.sb, pos::kLastListRow), 1, kRows);
  for (int r = first; r <= last; ++r) {
    Locate(pf.screen, r, 1);
    Print(pf.screen, std::string(kCols, ' '));
  }
  CenterPrint(st, pf, 10, "Sorting records");
}

void SortProgress(State& st, Platform& pf, int inPlace, int n) {
  if (st.sw.quiet) return;
  Locate(pf.screen, 11, 39);
  Print(pf.screen, SortProgressText(inPlace, n));
  FlushProgress(pf);
}

void SlotRead(State& st, Platform& pf, int slot) {
  if (st.sw.quiet) return;
  Locate(pf.screen, 1, 1);
  Print(pf.screen, FormatNumber(slot, 5, 0, ',', true, '.', ""));
  FlushProgress(pf);
}

void StoreFailed(State& st, Platform& pf, int error) {
  int shown = error;
  ShowErrorMessage(st, pf, shown);
  PauseAndEnd(st, pf, 10);
}

// Each event shows on the context's host; without one it does nothing.
template <auto Shown, typename... Args>
void OnHost(State& st, const StoreContext& sc, Args... args) {
  if (sc.host) Shown(st, *sc.host, args...);
}

}  // namespace

void ShowStoreWork(State& st) {
  StoreEvents& ev = st.storeEvents;
  ev.trace = OnHost<Trace, std::string_view>;
  ev.status = OnHost<StatusLine, const std::string&>;
  ev.statusMore = OnHost<StatusMore, const std::string&>;
  ev.sortBegins = OnHost<SortBegins>;
  ev.sortProgress = OnHost<SortProgress, int, int>;
  ev.slotRead = OnHost<SlotRead, int>;
  ev.storeFailed = OnHost<StoreFailed, int>;
}

}  // namespace ks
