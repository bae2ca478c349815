// Packed values: base-255 pairs, words, singles, DayNumber and Ticks.
#include <cstring>

#include "store/store.h"

namespace ks {

// High part first: 300 becomes the bytes 1 and 45. Zero and negative numbers both become two NULs,
// so a negative number does not survive the round trip.
std::string PackInt255(int v) {
  if (v <= 0) return std::string(2, '\0');
  std::string s(2, '\0');
  s[0] = static_cast<char>((v / 255) & 0xFF);
  s[1] = static_cast<char>(v % 255);
  return s;
}

int UnpackInt255(std::string_view two) {
  if (two.size() < 2) return 0;
  int hi = static_cast<unsigned char>(two[0]);
  int lo = static_cast<unsigned char>(two[1]);
  int v = 255 * hi + lo;
  // Sums above 32767 wrap to negative 16-bit numbers: bytes 129 and 0 give 32895, read as -32641.
  if (hi >= 127 && v > 32767) v -= 65536;
  return v;
}

std::string PackWord(int v) {
  // Low byte first, the reverse of PackInt255.
  std::string s(2, '\0');
  s[0] = static_cast<char>(v & 0xFF);
  s[1] = static_cast<char>((v >> 8) & 0xFF);
  return s;
}

int UnpackWord(std::string_view two) {
  if (two.size() < 2) return 0;
  int v = static_cast<unsigned char>(two[0]) | (static_cast<unsigned char>(two[1]) << 8);
  return v >= 32768 ? v - 65536 : v;
}

std::string PackSingle(float v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);  // the host is little-endian, as the file is
  return s;
}

float UnpackSingle(std::string_view four) {
  if (four.size() < 4) return 0.0f;
  float v;
  std::memcpy(&v, four.data(), 4);
  return v;
}

// Every month takes 32 numbers and every year 384, so order is kept but differences are not day
// counts.
int DayNumber(int year, int month, int day) { return (year - 1980) * 384 + (month - 1) * 32 + day; }

// Cuts the seconds where ParseTime rounds: 59 seconds give 2 here, 3 there.
int TicksOf(int hours, int minutes, int seconds) { return hours * 180 + minutes * 3 + seconds / 20; }

}  // namespace ks
