// Fuzz target: any settings and any keys on the data screen.
#include "tests/support/key_monkey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kstest::RunKeyMonkey(data, size);
  return 0;
}
