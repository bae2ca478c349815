// Opening the data file as a run does: for reading (as last stored, no
// lock), or for changing (the lock first), each with the new-file values,
// the headers brought up to date and the record slots.
#include <algorithm>

#include "platform/files.h"
#include "platform/platform.h"  // the clock
#include "store/rules.h"
#include "store/store.h"

namespace ks {

OpenResult LockDataFile(State& st, const StoreContext& sc) {
  OpenResult r;
  const bool heldBefore = st.dataLock.Held();
  std::string path;
  if (!heldBefore) {
    path = ResolveName(sc.files, DataFileName(st), &r.error);
    bool inUse = false;
    if (!r.error) r.error = AcquireDataLock(path, st.dataLock, &inUse, *sc.files.fs);
    // A quiet run waits a while for the run that holds the file (another
    // quiet run, the resident program while it is up); the attempts are
    // counted too, for a clock that stands still.
    const long long since = sc.clock->ElapsedMs();
    for (int tries = 0; !r.error && inUse && st.sw.quiet && tries < kDataLockWaitMs / kDataLockRetryMs &&
                        sc.clock->ElapsedMs() - since < kDataLockWaitMs;
         ++tries) {
      sc.clock->SleepMs(kDataLockRetryMs);
      r.error = AcquireDataLock(path, st.dataLock, &inUse, *sc.files.fs);
    }
  }
  r.locked = st.dataLock.Held();
  r.inUse = r.error == 0 && !r.locked;
  if (r.locked) {
    // Taken just now: the lock found the file behind the name. Held from
    // before: the leftovers for this name may have been cleared already.
    if (!heldBefore) {
      RemoveTakenLeftovers(st, sc, path);
    } else {
      int error = 0;
      const std::string name = ResolveName(sc.files, DataFileName(st), &error);
      if (error || !st.dataLock.ClearedFrom(name)) RemoveStoreLeftovers(st, sc);
    }
  }
  return r;
}

int ReadRing(State& st, const StoreContext& sc) {
  // A damaged record count must not reach past the slot array.
  int count5 = std::clamp<int>(GetByte(st.sb, pos::kRecordCount5), kMinSlots / 5, kMaxSlots / 5);
  SetByte(st.sb, pos::kRecordCount5, static_cast<uint8_t>(count5));
  st.slotCount = 5 * count5;
  BuildFieldTable(st);
  return ReadSlots(st, sc);
}

int OpenForReading(State& st, const StoreContext& sc) {
  NewFileDefaults(st);
  int err = LoadDataFileToRead(st, sc);
  if (!err) err = ReadRing(st, sc);
  FileClose(sc.files, kDataFileNo);
  return err;
}

OpenResult OpenForChanging(State& st, const StoreContext& sc, const OpenSteps& steps) {
  NewFileDefaults(st);
  OpenResult r = LockDataFile(st, sc);
  if (r.error || r.inUse) return r;
  if ((r.error = LoadDataFile(st, sc))) return r;
  if (steps.startValues == StartValues::kAlways || st.newFile) ApplyStartupValues(st);
  if (steps.records) r.error = ReadRing(st, sc);
  return r;
}

void BringTotalsUpToDate(State& st) {
  for (int rec = 1; rec <= st.slotCount; ++rec) {
    if (!SlotInUse(st, rec)) continue;
    const RecordTotal t = TotalOf(st, rec);
    if (!t.damaged) SetRecTotal(st, rec, t.ticks);
  }
}

}  // namespace ks
