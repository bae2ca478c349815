// The hot key as the terminal sends it: the keys that may be hot keys with
// their modifiers (the escape sequences read by the platform's key
// decoder), and the match against the "Hold down key(s)" + "Press key" pair.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/key_decoder.h"

namespace ks {

// A hot key's modifiers are the kMod* Shift, Alt and Ctrl bits of the
// terminal's key decoder, and this one for any other (Meta, Super, ...).
inline constexpr int kModOther = 8;

// The hot key handed to the kernel: the hold-down mask (1 right Shift,
// 2 left Shift, 4 Ctrl, 8 Alt) and the scan code, already raised for a
// shifted function key.
struct HotKey {
  int mask = 0;
  int scan = 0;
};

// A hot key with neither a mask nor a key is no hot key at all.
inline bool HotKeyEmpty(const HotKey& hk) { return hk.mask == 0 && hk.scan == 0; }
// The terminal modifiers a mask stands for (either Shift bit is "Shift").
int ModsOfMask(int mask);
// F1..F10 (59..68) raised by 25 for Shift masks (1..3), 35 for Ctrl masks
// (4..7) and 45 for Alt masks (8..15); every other code unchanged.
int TranslatedScan(int scan, int mask);
// The scan code of a letter 'a'..'z' on the PC keyboard (0 for other bytes).
int LetterScan(char c);

// One key at the start of the terminal's input.
struct TermKey {
  size_t len = 0;          // bytes the key takes
  int scan = 0;            // its (translated) scan code, 0 for a key without one
  int mods = 0;            // kMod* bits
  bool shiftUnknown = false;  // a control byte: Shift may have been held too
};

enum class InputScan {
  Key,     // a complete key (out filled)
  Prefix,  // the bytes may still become a key: wait for more (briefly)
  Other,   // out.len bytes that are no key (a report, an unknown sequence)
};

// Looks at the start of buf (not empty). A cursor-position report is never
// taken for a key while one is expected (cprExpected); F3 with modifiers
// has the same bytes.
InputScan ScanInput(std::string_view buf, bool cprExpected, TermKey& out);

// Follows bracketed paste in the input: true when seq (an Other of
// ScanInput) starts or ends a paste, with inPaste set to match. Nothing
// pasted is ever taken for the hot key.
bool PasteMarker(std::string_view seq, bool& inPaste);

// True when the key is the hot key. A press key of 0 ("None") matches any
// key that comes with exactly the mask's modifiers.
bool HotKeyMatches(const HotKey& hk, const TermKey& key);

// The hot key's text as the start-up message names it: the mask's label,
// " + ", the key's label (either alone when the other is "None").
std::string HoldDownLabel(int mask);
std::string PressKeyLabel(int scan);
std::string HotKeyLabel(int mask, int pressScan);

}  // namespace ks
