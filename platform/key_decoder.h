// Turns the bytes a terminal sends into PC key strings ("" none, one
// character, or NUL + scan code). Pure: bytes in, keys and a remainder out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ks {

enum class KeyParse {
  Key,         // key holds one PC key; used bytes were consumed
  Dropped,     // used bytes meant nothing to the program (unknown sequence, bad UTF-8)
  Incomplete,  // the bytes so far start a sequence: wait for more (or time out)
  Empty,       // no bytes
};

struct KeyStep {
  KeyParse what = KeyParse::Empty;
  size_t used = 0;
  std::string key;
};

// Decodes the first key at the front of bytes. With timedOut (no further
// byte came within the delays) an incomplete prefix is settled: a lone
// Esc is the Esc key, a cut-off sequence is dropped. Esc and a digit
// together (what Alt + the digit sends) are F1..F9, and F10 for 0.
KeyStep DecodeKey(std::string_view bytes, bool timedOut);

// The decoder's state between reads: bytes not yet turned into keys.
struct KeyDecoder {
  std::string pending;
  // The Esc at the front of pending came alone: no sequence follows it, and
  // only a digit still makes it a function key (Esc 1 .. Esc 0 = F1 .. F10).
  bool lateEsc = false;
};

void FeedBytes(KeyDecoder& d, std::string_view bytes);
// Takes the next key from the pending bytes into key and returns true;
// false when nothing is pending or only an incomplete prefix (see
// HasIncompletePrefix) remains. timedOut: every delay has passed.
bool NextKey(KeyDecoder& d, bool timedOut, std::string& key);
// Once the sequence delay has passed, before the digit delay: a cut-off
// sequence is settled (true with its key, if it makes one), while a lone
// Esc waits on for a digit (false, lateEsc set).
bool SettleSequence(KeyDecoder& d, std::string& key);
bool HasIncompletePrefix(const KeyDecoder& d);

// Every key in bytes, as if the Esc delay passed at the end.
std::vector<std::string> DecodeAll(std::string_view bytes);

// PC scan code of Alt + an ASCII letter or digit, or 0.
int AltScanCode(char c);

}  // namespace ks
