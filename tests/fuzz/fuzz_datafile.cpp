// Fuzz target: any bytes as a data file are loaded, their slots read, the
// field table built, the ring sorted and the file stored, without a crash,
// an access outside the settings, the slots or the records, or a descriptor
// left open. The files live in memory.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ui/ui.h"
#include "platform/platform.h"
#include "store/store.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/reused_state.h"

namespace {

// The largest record count (in fives) an input keeps.
constexpr int kRingLimit5 = 24;

// The data file's directory. Only the memory file system holds it: a call
// that reached the machine's own with one of its names would find nothing.
constexpr const char* kDataDir = "/ks-fuzz-memory";

// The file system every input's files live on, emptied before each input.
kstest::MemoryFileSystem& Files() {
  static kstest::MemoryFileSystem fs;
  return fs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string base = std::string(kDataDir) + "/kestrune";
  kstest::MemoryFileSystem& fs = Files();
  fs.Clear();
  fs.MakeDirectory(kDataDir);
  fs.PutFile(base + ".dat", std::string(reinterpret_cast<const char*>(data), size));

  ks::HeadlessKeys keys;
  ks::FixedClock clock;
  ks::Platform pf;
  ks::InitHeadless(pf, keys, clock);
  kstest::UseMemoryFiles(pf.files, fs);
  static kstest::ReusedState state;
  ks::State& st = state.Fresh();
  ks::ShowStoreWork(st);
  // The last byte picks a quiet run and whether the start-up values apply,
  // so the file's own screen state and sort fields are also tried.
  uint8_t mode = size ? data[size - 1] : 0;
  st.sw.quiet = mode & 1;
  st.baseName = base;
  const ks::StartValues start = mode & 2 ? ks::StartValues::kAlways : ks::StartValues::kNewFileOnly;
  if (ks::OpenForChanging(st, pf, {.startValues = start, .records = false}).error != 0) std::abort();
  // Rings of 20 to 120 slots: a larger count takes the same paths, only
  // slower (each slot is read, sorted and written).
  const int count5 = ks::GetByte(st.sb, ks::pos::kRecordCount5);
  if (count5 > kRingLimit5)
    ks::SetByte(st.sb, ks::pos::kRecordCount5,
                static_cast<uint8_t>(ks::kMinSlots / 5 + count5 % (kRingLimit5 - ks::kMinSlots / 5 + 1)));
  if (ks::ReadRing(st, pf) != 0) std::abort();
  ks::SortRing(st, pf);
  if (mode & 4) ks::RemoveAt(st, st.slotCount);
  // Neither load nor store may fail here: an end is a fault.
  try {
    ks::StoreDataFile(st, pf);
  } catch (const ks::ProgramEnd&) {
    std::abort();
  }
  st.dataLock.Release();
  ks::FileCloseAll(pf.files);
  if (fs.OpenDescriptors() != 0) std::abort();  // a descriptor the load or store kept
  return 0;
}
