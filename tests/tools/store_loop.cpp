// Test helper: stores a full 500-slot ring again and again, alternating two
// contents, until it is killed. Writes one byte to standard output after
// each store so the test knows how far the loop got.
// Usage: store_loop <base name>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/platform.h"
#include "store/store.h"

namespace {

// Content "A" or "B" of slot i: every byte of a record tells them apart.
void FillRing(ks::State& st, char letter) {
  for (int i = 1; i <= st.slotCount; ++i) {
    st.slot[i] = ks::EmptyRecord();
    ks::SetField(st, i, ks::kFKey1, std::string(1, letter) + std::to_string(i));
    ks::SetField(st, i, ks::kFUser, std::string(20, letter));
    ks::SetRecDate(st, i, (letter == 'A' ? 16000 : 17000) + i);
    ks::SetRecStart(st, i, 100 + i);
  }
  ks::SetBytes(st.sb, ks::SPos{6, 1}, std::string(1, letter));
  ks::MarkChanged(st);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: store_loop <base name>\n");
    return 2;
  }
  ks::HeadlessKeys keys;
  ks::FixedClock clock;
  ks::Platform pf;
  ks::InitHeadless(pf, keys, clock);
  ks::State st;
  st.sw.quiet = true;
  st.baseName = argv[1];
  ks::NewFileDefaults(st);
  ks::ApplyStartupValues(st);
  ks::SetByte(st.sb, ks::pos::kRecordCount5, ks::kMaxSlots / 5);
  st.slotCount = ks::kMaxSlots;
  ks::BuildFieldTable(st);
  for (long n = 0;; ++n) {
    FillRing(st, n % 2 ? 'B' : 'A');
    int err = ks::WriteDataFile(st, pf, true);
    if (err) {
      std::fprintf(stderr, "store failed: %d\n", err);
      return 1;
    }
    if (write(1, n % 2 ? "B" : "A", 1) != 1) return 1;
  }
}
