// Reading and writing settings at their h:p positions.
#include "store/store.h"

namespace ks {

// Makes position upto exist so the caller can write through the reference; it never shortens a
// string. The index h is not checked here, so callers must check it first.
static std::string& Str(SettingsBlock& sb, int h, int upto) {
  std::string& s = sb.h[static_cast<size_t>(h)];
  if (static_cast<int>(s.size()) < upto) {
    // Strings 1 and 8 are fixed at 80 NUL-filled bytes; the others read back
    // blank-padded from the file, so they grow with blanks.
    char fill = (h == 1 || h == 8 || h == 7) ? '\0' : ' ';
    s.resize(static_cast<size_t>(upto), fill);
  }
  return s;
}

// Reading never grows a string, so a position past the end gives 0 until a later write pads it. If
// string 6 has 20 characters, position 22 reads 0, but after a write at 25 it reads as a blank.
uint8_t GetByte(const SettingsBlock& sb, SPos p) {
  if (p.h < 0 || p.h > 8 || p.p < 1) return 0;
  const std::string& s = sb.h[static_cast<size_t>(p.h)];
  if (p.p > static_cast<int>(s.size())) return 0;
  return static_cast<uint8_t>(s[static_cast<size_t>(p.p - 1)]);
}

void SetByte(SettingsBlock& sb, SPos p, uint8_t v) {
  if (p.h < 0 || p.h > 8 || p.p < 1) return;
  Str(sb, p.h, p.p)[static_cast<size_t>(p.p - 1)] = static_cast<char>(v);
}

// The result has n bytes even past the string's end, where NULs stand in, so the unpackers below
// get their full width.
std::string GetBytes(const SettingsBlock& sb, SPos p, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += static_cast<char>(GetByte(sb, SPos{p.h, p.p + i}));
  return out;
}

// Each byte is placed on its own: those at invalid positions are dropped and the rest are still
// written.
void SetBytes(SettingsBlock& sb, SPos p, std::string_view v) {
  for (size_t i = 0; i < v.size(); ++i)
    SetByte(sb, SPos{p.h, p.p + static_cast<int>(i)}, static_cast<uint8_t>(v[i]));
}

// A word and a pair both take two positions but are encoded differently, so read each setting with
// the kind it was written in.
int GetWord(const SettingsBlock& sb, SPos p) { return UnpackWord(GetBytes(sb, p, 2)); }
void SetWord(SettingsBlock& sb, SPos p, int v) { SetBytes(sb, p, PackWord(v)); }
int GetPair(const SettingsBlock& sb, SPos p) { return UnpackInt255(GetBytes(sb, p, 2)); }
void SetPair(SettingsBlock& sb, SPos p, int v) { SetBytes(sb, p, PackInt255(v)); }
float GetSingle(const SettingsBlock& sb, SPos p) { return UnpackSingle(GetBytes(sb, p, 4)); }
void SetSingle(SettingsBlock& sb, SPos p, float v) { SetBytes(sb, p, PackSingle(v)); }

}  // namespace ks
