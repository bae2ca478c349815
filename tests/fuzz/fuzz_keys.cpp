// Fuzzes the terminal key decoder: any bytes, split anywhere, must decode
// without fault, always make progress, and give well-formed PC keys
// (or a paste key holding its text, or the key of a character that is none
// of the letters).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/keys.h"

static void CheckKey(const std::string& k) {
  bool one = k.size() == 1 && k[0] != '\0';
  bool ext = k.size() == 2 && k[0] == '\0' && k[1] != '\0';
  // A bracketed paste is one key that carries the pasted characters.
  bool paste = ks::IsPaste(k);
  // A character that is none of the letters: one whole UTF-8 character.
  const std::string c = ks::ForeignText(k);
  bool foreign = ks::IsForeign(k) && c.size() >= 2 && c.size() <= 4 && ks::FirstCodePoint(c) >= 0x80;
  if (!one && !ext && !paste && !foreign) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view all(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t split = data[0] % (all.size() + 1);
  for (const std::string& k : ks::DecodeAll(all)) CheckKey(k);
  ks::KeyDecoder d;
  std::string k;
  ks::FeedBytes(d, all.substr(0, split));
  while (ks::NextKey(d, false, k)) CheckKey(k);
  ks::FeedBytes(d, all.substr(split));
  while (ks::NextKey(d, false, k) || ks::NextKey(d, true, k)) CheckKey(k);
  if (!d.pending.empty()) std::abort();
  return 0;
}
