// Fuzzes the terminal key decoder: any bytes, split anywhere, must decode
// without fault, always make progress, and give well-formed PC keys
// (or a paste key holding its text, or a key naming a character the data
// file cannot hold).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/key_decoder.h"
#include "platform/keys.h"

static void CheckKey(const std::string& k) {
  bool one = k.size() == 1 && k[0] != '\0';
  bool ext = k.size() == 2 && k[0] == '\0' && k[1] != '\0';
  // A bracketed paste is one key that carries the pasted characters.
  bool paste = ks::IsPaste(k);
  // A character the data file cannot hold is one key carrying its UTF-8
  // (two to four bytes, no NUL).
  const std::string foreign = ks::ForeignText(k);
  bool named = ks::IsForeign(k) && foreign.size() >= 2 && foreign.size() <= 4 &&
               foreign.find('\0') == std::string::npos;
  if (!one && !ext && !paste && !named) std::abort();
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
