// What the store works with: the open files, the clock, and the place its
// events show on. A store function takes this instead of the whole machine,
// so a test can hand it a file table (and a clock) alone.
#pragma once

namespace ks {

struct Clock;
struct FileTable;
struct Platform;

struct StoreContext {
  FileTable& files;
  Clock* clock = nullptr;  // read by the lock's wait (LockDataFile): set it there
  // Where the store's events (State::storeEvents) show their work, handed
  // to them as it is; the store itself never looks into it. nullptr: the
  // events have nowhere to show and do nothing.
  Platform* host = nullptr;

  // The machine's files and clock, with its screen for the events.
  StoreContext(Platform& pf);  // NOLINT(google-explicit-constructor): every caller holds one
  explicit StoreContext(FileTable& table, Clock* time = nullptr) : files(table), clock(time) {}
};

}  // namespace ks
