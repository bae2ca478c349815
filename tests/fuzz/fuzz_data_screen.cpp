// Fuzz target: any settings and any keys on the data screen.
#include "tests/support/key_monkey.h"
#include "tests/support/reused_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kstest::ReusedState state;
  kstest::RunKeyMonkey(state.Fresh(), data, size);
  return 0;
}
