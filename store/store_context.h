// What the store works with: the open files and the place its events show
// on. A store function takes this instead of the whole machine, so a test
// can hand it a file table alone.
#pragma once

namespace ks {

struct FileTable;
struct Platform;

struct StoreContext {
  FileTable& files;
  // Where the store's events (State::storeEvents) show their work, handed
  // to them as it is; the store itself never looks into it. nullptr: the
  // events have nowhere to show and do nothing.
  Platform* host = nullptr;

  // The machine's files, with its screen for the events.
  StoreContext(Platform& pf);  // NOLINT(google-explicit-constructor): every caller holds one
  explicit StoreContext(FileTable& table) : files(table) {}
};

}  // namespace ks
