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

// --- Escape sequences as the keys they name, before they become PC keys ---
// (The data screen's keys above are made from these, and so is the
// resident hot key's match.)

// Modifier bits as a terminal reports them (xterm's parameter m - 1).
// Higher bits (Super, Hyper, ...) are kept as they came.
enum : int { kModShift = 1, kModAlt = 2, kModCtrl = 4, kModMeta = 8 };

// The keys the sequences name.
namespace termkey {
enum : int {
  kNone = -1,
  kF1 = 0,  // kF1 .. kF1 + 11 are F1..F12
  kUp = 12, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kBackTab,  // Shift-Tab
  kCount
};
}  // namespace termkey

// The numbers of a sequence ("1;5"); the first three are kept.
struct SequenceParams {
  int count = 0;
  int v[3] = {0, 0, 0};
  bool priv = false;  // "<", "=", ">", "?" marks a reply or a mouse report
};

// One CSI (Esc "[") or SS3 (Esc "O") sequence read as the key it names.
struct SequenceKey {
  KeyParse what = KeyParse::Empty;  // Key; Dropped: the used bytes name no key; Incomplete
  size_t used = 0;          // bytes from the front, the Esc included
  int key = termkey::kNone;
  char ch = 0;              // or a character (the application keypad's)
  int mods = 0;             // kMod* bits as sent
  // Once the sequence ended in a final byte (with no intermediate bytes):
  // that byte and the numbers, also when they name no key.
  char final = 0;
  SequenceParams params;
};

// xterm's modifier parameter m (2 Shift, 3 Alt, 5 Ctrl, 9 Meta, ...) as
// kMod* bits.
int ModsOfParam(int m);

// bytes holds an Esc at the front and at is the index of its "[" or "O".
// With timedOut a sequence still unfinished is dropped.
SequenceKey DecodeSequence(std::string_view bytes, size_t at, bool timedOut);

// Every key in bytes, as if the Esc delay passed at the end.
std::vector<std::string> DecodeAll(std::string_view bytes);

// PC scan code of Alt + an ASCII letter or digit, or 0.
int AltScanCode(char c);

}  // namespace ks
