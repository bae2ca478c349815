// The resident hot key and the data screen read a function key from the same
// bytes as the same key: the hot key's scan code is the data screen's.
#include <gtest/gtest.h>

#include <string>

#include "platform/key_decoder.h"
#include "platform/keys.h"
#include "resident/hot_key.h"

namespace ks {
namespace {

TEST(HotKeyAndDataScreen, FunctionKeysWithOneModifierReadAlike) {
  const char* const kFinals = "PQRS";
  const int kTilde[] = {15, 17, 18, 19, 20, 21};  // F5..F10
  struct Mod {
    int param;  // xterm's modifier parameter, 1 for none
    int mods;
  };
  const Mod kMods[] = {{1, 0}, {2, kModShift}, {5, kModCtrl}, {3, kModAlt}};
  for (int f = 1; f <= 10; ++f) {
    for (const Mod& m : kMods) {
      const std::string mod = m.param == 1 ? "" : ";" + std::to_string(m.param);
      const std::string bytes =
          f <= 4 ? (m.param == 1 ? std::string("\x1bO") + kFinals[f - 1]
                                 : "\x1b[1" + mod + kFinals[f - 1])
                 : "\x1b[" + std::to_string(kTilde[f - 5]) + mod + "~";
      const std::vector<std::string> keys = DecodeAll(bytes);
      ASSERT_EQ(keys.size(), 1u) << bytes.substr(1);
      ASSERT_EQ(keys[0].size(), 2u) << bytes.substr(1);
      TermKey k;
      ASSERT_EQ(ScanInput(bytes, false, k), InputScan::Key) << bytes.substr(1);
      EXPECT_EQ(k.len, bytes.size()) << bytes.substr(1);
      EXPECT_EQ(k.mods, m.mods) << bytes.substr(1);
      EXPECT_EQ(k.scan, static_cast<unsigned char>(keys[0][1])) << bytes.substr(1);
    }
  }
}

}  // namespace
}  // namespace ks
