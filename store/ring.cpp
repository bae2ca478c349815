// RecordRing primitives: insert, remove, purge, the oldest-slot check and a
// change of the record count.
#include <algorithm>
#include <utility>

#include "store/store.h"

namespace ks {

namespace {

bool InRing(const State& st, int p) { return p >= 1 && p <= st.slotCount; }

}  // namespace

// Slot 1's string, whatever it holds, is carried up to p, and slots 2 to p each move down one.
// With p = 3, A B C becomes B C A. Slots above p keep their places.
void InsertAt(State& st, int p) {
  if (!InRing(st, p)) return;
  for (int b = 1; b <= p - 1; ++b) std::swap(st.slot[static_cast<size_t>(b + 1)], st.slot[static_cast<size_t>(b)]);
  MarkChanged(st);
}

// The emptied slot is exchanged downwards until it reaches slot 1, so the records below p move up
// one and keep their order: with p = 3, A B C becomes NULs, A, B.
void RemoveAt(State& st, int p) {
  if (!InRing(st, p)) return;
  st.slot[static_cast<size_t>(p)] = EmptyRecord();
  for (int b = p; b >= 2; --b) std::swap(st.slot[static_cast<size_t>(b - 1)], st.slot[static_cast<size_t>(b)]);
  MarkChanged(st);
}

void PurgeThrough(State& st, int p) {
  p = std::min(p, st.slotCount);
  for (int b = 1; b <= p; ++b) st.slot[static_cast<size_t>(b)] = EmptyRecord();
  MarkChanged(st);
}

bool OldestSlotInUse(const State& st) { return st.slotCount >= 1 && DateSet(st, 1); }

bool ResizeRing(State& st, const StoreContext& sc, int newCount) {
  newCount = std::clamp(newCount, kMinSlots, kMaxSlots);
  if (newCount == st.slotCount) return true;
  if (newCount < st.slotCount) {
    // The oldest slots go to the archive: when it cannot take them, the
    // ring keeps its count and every record.
    bool dropsRecords = false;
    for (int i = 1; i <= st.slotCount - newCount; ++i) dropsRecords = dropsRecords || SlotInUse(st, i);
    if (dropsRecords && ArchiveBlocked(st, sc)) {
      SetByte(st.sb, pos::kRecordCount5, static_cast<uint8_t>(st.slotCount / 5));
      return false;
    }
    // Only the newest slots are written; the move below then matches the file.
    if (StoreDataFileEmptied(st, sc) != 0) return false;
    int drop = st.slotCount - newCount;
    for (int i = 1; i <= newCount; ++i)
      st.slot[static_cast<size_t>(i)] = std::move(st.slot[static_cast<size_t>(i + drop)]);
    for (int i = newCount + 1; i <= kMaxSlots; ++i) st.slot[static_cast<size_t>(i)] = EmptyRecord();
  } else {
    for (int i = st.slotCount + 1; i <= newCount; ++i) st.slot[static_cast<size_t>(i)] = EmptyRecord();
  }
  st.slotCount = newCount;
  MarkChanged(st);
  return true;
}

}  // namespace ks
