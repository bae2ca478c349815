// Fuzz target: any bytes as a data file are loaded, their slots read, the
// field table built, the ring sorted and the file stored, without a crash or
// an access outside the settings, the slots or the records.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "ui/ui.h"
#include "platform/platform.h"
#include "store/store.h"
#include "tests/support/reused_state.h"

namespace {

// The largest record count (in fives) an input keeps.
constexpr int kRingLimit5 = 24;

// The target's own directory, made once per fuzzing run and removed with
// everything in it when the run ends.
struct FuzzDir {
  std::string dir;
  FuzzDir() {
    dir = (std::filesystem::temp_directory_path() / "ks-fuzz-datafile-XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
  }
  ~FuzzDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  FuzzDir(const FuzzDir&) = delete;
  FuzzDir& operator=(const FuzzDir&) = delete;
};

std::string TempBase() {
  static FuzzDir made;
  return made.dir + "/kestrune";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string base = TempBase();
  const std::string path = base + ".dat";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  ks::HeadlessKeys keys;
  ks::FixedClock clock;
  ks::Platform pf;
  ks::InitHeadless(pf, keys, clock);
  pf.files.durable = false;  // scratch files: no sync
  static kstest::ReusedState state;
  ks::State& st = state.Fresh();
  ks::ShowStoreWork(st);
  // The last byte picks a quiet run and whether the start-up values apply,
  // so the file's own screen state and sort fields are also tried.
  uint8_t mode = size ? data[size - 1] : 0;
  st.sw.quiet = mode & 1;
  st.baseName = base;
  ks::NewFileDefaults(st);
  if (ks::LoadDataFile(st, pf) != 0) std::abort();
  if (mode & 2) ks::ApplyStartupValues(st);
  // Rings of 20 to 120 slots: a larger count takes the same paths, only
  // slower (each slot is read, sorted and written).
  const int count5 = ks::GetByte(st.sb, ks::pos::kRecordCount5);
  if (count5 > kRingLimit5)
    ks::SetByte(st.sb, ks::pos::kRecordCount5,
                static_cast<uint8_t>(ks::kMinSlots / 5 + count5 % (kRingLimit5 - ks::kMinSlots / 5 + 1)));
  st.slotCount = 5 * ks::GetByte(st.sb, ks::pos::kRecordCount5);
  ks::BuildFieldTable(st);
  if (ks::ReadSlots(st, pf) != 0) std::abort();
  ks::SortRing(st, pf);
  if (mode & 4) ks::RemoveAt(st, st.slotCount);
  // Neither load nor store may fail here: an end is a fault.
  try {
    ks::StoreDataFile(st, pf);
  } catch (const ks::ProgramEnd&) {
    std::abort();
  }
  ks::FileCloseAll(pf.files);
  return 0;
}
