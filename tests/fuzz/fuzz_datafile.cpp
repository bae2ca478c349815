// Fuzz target: any bytes as a data file are loaded, their slots read, the
// field table built, the ring sorted and the file stored, without a crash or
// an access outside the settings, the slots or the records.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/platform.h"
#include "store/store.h"

namespace {

std::string TempBase() {
  char tmpl[] = "/tmp/ks-fuzz-datafile-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (!dir) std::abort();
  return std::string(dir) + "/kestrune";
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
  pf.endProgram = [](int) { std::abort(); };  // neither load nor store may fail here
  ks::State st;
  // The last byte picks a quiet run and whether the start-up values apply,
  // so the file's own screen state and sort fields are also tried.
  uint8_t mode = size ? data[size - 1] : 0;
  st.sw.quiet = mode & 1;
  st.baseName = base;
  ks::NewFileDefaults(st);
  ks::LoadDataFile(st, pf);
  if (mode & 2) ks::ApplyStartupValues(st);
  st.N = 5 * ks::GetByte(st.sb, ks::pos::kRecordCount5);
  ks::BuildFieldTable(st);
  ks::ReadSlots(st, pf);
  ks::SortRing(st, pf);
  if (mode & 4) ks::RemoveAt(st, st.N);
  ks::StoreDataFile(st, pf);
  ks::FileCloseAll(pf.files);
  return 0;
}
