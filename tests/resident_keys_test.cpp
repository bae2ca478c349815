// The hot-key matcher over the terminal's byte forms of keys.
#include <gtest/gtest.h>

#include "resident/hot_key.h"

namespace ks {
namespace {

// Feeds raw terminal bytes through ScanInput, which classifies the front of the input and sets the
// length taken, then hands complete keys to HotKeyMatches. The table rows go through Matches; the
// later tests call the scanner, the paste tracker, the scan translation and the labels directly.
// No terminal is needed.
struct Case {
  const char* what;
  // Bit sum: 1 Rshift, 2 Lshift, 4 Ctrl, 8 Alt; 6 is therefore Lshift with Ctrl.
  int mask;
  int press;       // "Press key" scan code
  std::string bytes;
  bool match;
};

// False covers three outcomes: no complete key, a key that leaves bytes over, and a key that
// differs from the hot key. The press code goes through TranslatedScan first, because HotKey holds
// the translated code.
bool Matches(int mask, int press, const std::string& bytes, bool cpr = false) {
  HotKey hk{mask, TranslatedScan(press, mask)};
  TermKey k;
  if (ScanInput(bytes, cpr, k) != InputScan::Key) return false;
  return k.len == bytes.size() && HotKeyMatches(hk, k);
}

// The modifier number in a CSI sequence is 1 plus Shift 1, Alt 2, Ctrl 4, Super 8. So "21;5~" is
// F10 with Ctrl (1+4), and 13 is 1+4+8, which mask 4 must refuse. The number doesn't tell left
// Shift from right, so masks 1 and 2 both accept it.
TEST(HotKeyBytes, EachEncodingFormMatchesItsKeyOnly) {
  const Case cases[] = {
      {"Ctrl-F10 in CSI ~ form", 4, 68, "\x1b[21;5~", true},
      {"Ctrl-F10 is not plain F10", 4, 68, "\x1b[21~", false},
      {"Ctrl-F10 is not Ctrl-Shift-F10", 4, 68, "\x1b[21;6~", false},
      {"Alt+Lshift F1", 10, 59, "\x1b[1;4P", true},
      {"Lshift/Ctrl F1 takes either Shift", 6, 59, "\x1b[1;6P", true},
      {"Rshift F3", 1, 61, "\x1b[1;2R", true},
      {"F5 with Alt", 8, 63, "\x1b[15;3~", true},
      {"F1 unmodified in SS3 form", 0, 59, "\x1bOP", true},
      {"old F2 form", 0, 60, "\x1b[12~", true},
      {"Ctrl letter byte", 4, 30, "\x01", true},
      {"Ctrl+Shift letter is the same byte", 6, 30, "\x01", true},
      {"Ctrl letter byte is not Alt+Ctrl", 12, 30, "\x01", false},
      {"Alt letter", 8, 46, "\x1b" "c", true},
      {"Alt+Shift letter", 9, 46, "\x1b" "C", true},
      {"Ctrl+Alt letter", 12, 32, "\x1b\x04", true},
      {"CSI u letter", 6, 35, "\x1b[104;6u", true},
      {"CSI u capital is Shift", 2, 35, "\x1b[72u", true},
      {"CSI 27 form", 12, 36, "\x1b[27;7;106~", true},
      {"CSI 27 form with other modifiers", 12, 36, "\x1b[27;5;106~", false},
      {"Enter is never Ctrl-M", 4, 50, "\r", false},
      {"Tab is never Ctrl-I", 4, 23, "\t", false},
      {"Super held as well", 4, 68, "\x1b[21;13~", false},
      {"plain letter with mask None", 0, 30, "a", true},
      {"bracketed paste start is no key", 4, 0, "\x1b[200~", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Matches(c.mask, c.press, c.bytes), c.match) << c.what;
}

// With no press key the modifiers alone decide, so they must be equal. Byte 0x01 fails mask 6
// here, although it matches when the letter itself is named.
TEST(HotKeyBytes, PressKeyNoneTakesTheFirstKeyWithExactlyTheMask) {
  EXPECT_TRUE(Matches(6, 0, "\x1b[1;6P"));       // Ctrl+Shift F1
  EXPECT_TRUE(Matches(6, 0, "\x1b[3;6~"));       // Ctrl+Shift Del
  EXPECT_TRUE(Matches(6, 0, "\x1b[1;6A"));       // Ctrl+Shift Up
  EXPECT_FALSE(Matches(6, 0, "\x1b[1;5P"));      // Ctrl alone
  EXPECT_FALSE(Matches(6, 0, "\x01"));           // Ctrl-A carries only Ctrl
  EXPECT_FALSE(Matches(6, 0, "A"));
  EXPECT_TRUE(Matches(4, 0, "\x03"));            // Ctrl mask: any Ctrl letter
  EXPECT_FALSE(Matches(4, 0, "\r"));
  // Without a mask or a key nothing may match, or ordinary typing would trigger the hot key.
  HotKey empty{0, 0};
  TermKey k;
  ASSERT_EQ(ScanInput("x", false, k), InputScan::Key);
  EXPECT_FALSE(HotKeyMatches(empty, k));
}

TEST(HotKeyBytes, CursorPositionReportIsNeverAKeyWhileOneIsExpected) {
  // Ctrl-F3 and the report of a cursor in row 1, column 5 are the same bytes.
  EXPECT_TRUE(Matches(4, 61, "\x1b[1;5R", false));
  // Only the flag differs from the call above: a pending report takes precedence over the key.
  EXPECT_FALSE(Matches(4, 61, "\x1b[1;5R", true));
  TermKey k;
  EXPECT_EQ(ScanInput("\x1b[12;40R", false, k), InputScan::Other);
  EXPECT_EQ(k.len, 8u);
}

TEST(HotKeyBytes, IncompleteSequencesAreHeldAndTheRestPassesAsItCame) {
  TermKey k;
  for (const char* prefix : {"\x1b", "\x1b[", "\x1b[1;", "\x1b[21;5", "\x1bO"})
    EXPECT_EQ(ScanInput(prefix, false, k), InputScan::Prefix) << prefix;
  // A key followed by more input: only the key's own bytes are taken.
  ASSERT_EQ(ScanInput("\x1b[21;5~ls\r", false, k), InputScan::Key);
  // Seven of the ten bytes are taken; "ls" and the return stay for the next scan.
  EXPECT_EQ(k.len, 7u);
  // An unknown sequence is passed on whole, an Esc before a digit alone.
  EXPECT_EQ(ScanInput("\x1b[?1;2c", false, k), InputScan::Other);
  EXPECT_EQ(k.len, 7u);
  EXPECT_EQ(ScanInput("\x1b" "5", false, k), InputScan::Other);
  EXPECT_EQ(k.len, 1u);
  // An endless parameter run is given up, not held for ever.
  EXPECT_EQ(ScanInput("\x1b[" + std::string(40, '1'), false, k), InputScan::Other);
}

TEST(HotKeyBytes, PastedTextIsBracketed) {
  bool inPaste = false;
  TermKey k;
  std::string in = "\x1b[200~\x01pasted\x1b[201~";
  ASSERT_EQ(ScanInput(in, false, k), InputScan::Other);
  EXPECT_TRUE(PasteMarker(in.substr(0, k.len), inPaste));
  EXPECT_TRUE(inPaste);
  // Another sequence ending in a tilde is no marker and leaves the paste state alone.
  EXPECT_FALSE(PasteMarker("\x1b[2~", inPaste));
  EXPECT_TRUE(inPaste);
  EXPECT_TRUE(PasteMarker("\x1b[201~", inPaste));
  EXPECT_FALSE(inPaste);
}

// Function keys shift by range: Ctrl adds 35 (68 to 103), Alt 45 (59 to 104, even with Shift
// held), Shift alone 25 (59 to 84). Letters keep their code.
TEST(HotKeyBytes, ScanTranslationFollowsTheMaskRanges) {
  EXPECT_EQ(TranslatedScan(68, 4), 103);
  EXPECT_EQ(TranslatedScan(59, 10), 104);
  EXPECT_EQ(TranslatedScan(59, 3), 84);
  EXPECT_EQ(TranslatedScan(59, 0), 59);
  EXPECT_EQ(TranslatedScan(30, 8), 30);
}

TEST(HotKeyLabels, MaskAndKeyLabelsAsTheStartUpMessageNamesThem) {
  EXPECT_EQ(HotKeyLabel(6, 0), "Lshift/Ctrl");
  EXPECT_EQ(HotKeyLabel(4, 68), "Ctrl + F10");
  EXPECT_EQ(HotKeyLabel(0, 30), "a");
  EXPECT_EQ(HotKeyLabel(15, 44), "Rshift/Lshift/Ctrl/Alt + z");
  EXPECT_EQ(HotKeyLabel(0, 0), "");
  // A code without a label reads as None.
  EXPECT_EQ(PressKeyLabel(99), "None");
}

}  // namespace
}  // namespace ks
