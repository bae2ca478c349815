// Tests on eight bytes at once, for the scans that pass over text in bulk.
// Each gives a mask with the high bit set in the place of the first byte
// that passes the test (the places after it may show false hits), so that
// FirstHit tells that byte exactly.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ks {

inline constexpr uint64_t kByteOnes = 0x0101010101010101ull;
inline constexpr uint64_t kByteHighs = 0x8080808080808080ull;

inline uint64_t LoadWord(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Bytes that are zero.
inline uint64_t ZeroBytes(uint64_t w) { return (w - kByteOnes) & ~w & kByteHighs; }
// Bytes equal to b.
inline uint64_t BytesOf(uint64_t w, unsigned char b) { return ZeroBytes(w ^ (b * kByteOnes)); }
// Bytes below 0x20 or from 0x7f up: anything but printable ASCII.
inline uint64_t Unprintable(uint64_t w) {
  return ((w - 0x20 * kByteOnes) & ~w & kByteHighs) | (((w + kByteOnes) | w) & kByteHighs);
}
// The place (0-7, from the lowest address) of the first hit in a mask that is not 0.
inline size_t FirstHit(uint64_t mask) {
  if constexpr (std::endian::native == std::endian::little) return static_cast<size_t>(std::countr_zero(mask)) / 8;
  else return static_cast<size_t>(std::countl_zero(mask)) / 8;
}

}  // namespace ks
