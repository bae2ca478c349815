// Terminal byte sequences to PC keys.
#include <gtest/gtest.h>

#include "platform/key_decoder.h"
#include "platform/keys.h"

namespace ks {
namespace {

// One row of the table: the raw bytes as a terminal sends them and the keys they must give, in
// order. An empty key list means the bytes are swallowed whole, as for a sequence cut off before
// its final letter. The name appears only when a row fails.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::string> keys;
};

// Shorthand for a key without a character, told by its PC scan code: E(59) is F1, E(72) the up
// arrow.
std::string E(int scan) { return ExtKey(scan); }

TEST(KeyDecoder, SequencesGiveThePcKeys) {
  // Kept as a string of its own so that + joins it to the rest. Written in one literal, "\x1b"
  // followed by a hex digit such as "a" or "1" would be read as one longer escape.
  const std::string esc = "\x1b";
  // Function keys come in runs of ten by modifier: plain from 59, Shift from 84, Ctrl from 94, Alt
  // from 104. In "[18;2~" the 18 is F7 and the 2 is Shift, so 84 + 6 = 90. A modifier of 7 is Ctrl
  // with Alt, and Alt wins: F4 gives 104 + 3 = 107.
  const std::vector<Case> cases = {
      {"F1 SS3", esc + "OP", {E(59)}},
      {"F4 SS3", esc + "OS", {E(62)}},
      {"F1 vt", esc + "[11~", {E(59)}},
      {"F4 vt", esc + "[14~", {E(62)}},
      {"F5", esc + "[15~", {E(63)}},
      {"F6", esc + "[17~", {E(64)}},
      {"F10", esc + "[21~", {E(68)}},
      {"F11", esc + "[23~", {E(133)}},
      {"Shift-F1", esc + "[1;2P", {E(84)}},
      {"Shift-F7", esc + "[18;2~", {E(90)}},
      {"Ctrl-F1", esc + "[1;5P", {E(94)}},
      {"Ctrl-F10", esc + "[21;5~", {E(103)}},
      {"Alt-F4", esc + "[1;3S", {E(107)}},
      {"Alt-F10", esc + "[21;3~", {E(113)}},
      {"Ctrl-Alt-F4 is Alt", esc + "[1;7S", {E(107)}},
      {"old xterm Shift-F3", esc + "O2R", {E(86)}},
      {"linux console F1", esc + "[[A", {E(59)}},
      {"linux console F5", esc + "[[E", {E(63)}},
      {"rxvt Shift-F7", esc + "[18$", {E(90)}},
      {"rxvt Ctrl-F2", esc + "[12^", {E(95)}},
      {"rxvt Alt-F4", esc + esc + "[14~", {E(107)}},
      {"arrows", esc + "[A" + esc + "[B" + esc + "[C" + esc + "[D", {E(72), E(80), E(77), E(75)}},
      {"app arrows", esc + "OA" + esc + "OD", {E(72), E(75)}},
      {"shift arrow is plain", esc + "[1;2A", {E(72)}},
      {"ctrl arrows", esc + "[1;5D" + esc + "[1;5C", {E(115), E(116)}},
      {"home end", esc + "[H" + esc + "[F" + esc + "OH" + esc + "OF", {E(71), E(79), E(71), E(79)}},
      {"vt home end", esc + "[1~" + esc + "[4~" + esc + "[7~" + esc + "[8~", {E(71), E(79), E(71), E(79)}},
      {"ins del pgup pgdn", esc + "[2~" + esc + "[3~" + esc + "[5~" + esc + "[6~", {E(82), E(83), E(73), E(81)}},
      {"shift-tab", esc + "[Z", {E(15)}},
      {"keypad", esc + "Oq" + esc + "Oy" + esc + "OM" + esc + "Ok", {"1", "9", "\r", "+"}},
      {"alt letters", esc + "a" + esc + "Q" + esc + "m", {E(30), E(16), E(50)}},
      {"esc 1 .. esc 0 and alt digits are F1 .. F10",
       esc + "1" + esc + "2" + esc + "3" + esc + "4" + esc + "5" + esc + "6" + esc + "7" + esc + "8" +
           esc + "9" + esc + "0",
       {E(59), E(60), E(61), E(62), E(63), E(64), E(65), E(66), E(67), E(68)}},
      {"esc esc digit", esc + esc + "4", {kKeyEsc, E(62)}},
      {"digits alone stay digits", "10", {"1", "0"}},
      {"control keys", "\t\r\x7f\x08\x03", {"\t", "\r", "\b", "\b", "\x03"}},
      {"text", "Ab 9", {"A", "b", " ", "9"}},
      {"utf8 letters of cp437", "\xc3\xa9\xe2\x94\x80\xc3\x9f\xc2\xa3", {"\x82", "\xc4", "\xe1", "\x9c"}},
      // Not letters: the no-break space (255), the fill of untyped keys
      // (177), the ditto dot (250) and the pictures of control codes.
      {"cp437 characters that are not letters name themselves", "\xc2\xa0\xe2\x96\x92\xc2\xb7\xc2\xa7\xe2\x98\xba",
       {ForeignKey("\xc2\xa0"), ForeignKey("\xe2\x96\x92"), ForeignKey("\xc2\xb7"), ForeignKey("\xc2\xa7"),
        ForeignKey("\xe2\x98\xba")}},
      {"utf8 not in cp437 names itself", "x\xe2\x82\xacy\xf0\x9f\x98\x80", {"x", ForeignKey("\xe2\x82\xac"), "y", ForeignKey("\xf0\x9f\x98\x80")}},
      {"bad utf8 dropped", "\xff\x80" "a\xc3(", {"a", "("}},
      {"overlong utf8 dropped", "\xc0\xaf\xe0\x80\xafz", {"z"}},
      {"unknown csi dropped", esc + "[99~" + esc + "[?1;2c" + esc + "[<0;3;4M" + "k", {"k"}},
      {"focus reports dropped", esc + "[I" + esc + "[O" + "k", {"k"}},
      {"lone esc", esc, {kKeyEsc}},
      {"esc esc", esc + esc, {kKeyEsc, kKeyEsc}},
      {"esc then punctuation", esc + ".", {kKeyEsc, "."}},
      {"esc [ alone", esc + "[", {kKeyEsc, "["}},
      {"cut-off sequence dropped", esc + "[1;", {}},
      {"sequence cut by a control byte", esc + "[1\r", {"\r"}},
      {"ctrl-@", std::string(1, '\0'), {E(3)}},
  };
  // The input counts as ended after its last byte, so a lone Esc comes out as the Esc key instead
  // of waiting.
  for (const Case& c : cases) EXPECT_EQ(DecodeAll(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoder, PrefixesWaitForMoreBytes) {
  // Each is the start of something longer; the last one is two bytes of a three-byte UTF-8
  // character.
  for (std::string p : {"\x1b", "\x1b[", "\x1b[1;", "\x1bO", "\x1b[[", "\x1b\x1b", "\x1b\x1b[", "\xe2\x94"}) {
    // The flag says whether waiting is over. With false a prefix must stay undecided; with true it
    // must be settled, whether as a key or as dropped bytes.
    EXPECT_EQ(DecodeKey(p, false).what, KeyParse::Incomplete) << p.size();
    EXPECT_NE(DecodeKey(p, true).what, KeyParse::Incomplete) << p.size();
  }
}

TEST(KeyDecoder, SequenceSplitAcrossReadsDecodesOnce) {
  KeyDecoder d;
  std::string k;
  FeedBytes(d, "\x1b[1");
  EXPECT_FALSE(NextKey(d, false, k));
  EXPECT_TRUE(HasIncompletePrefix(d));
  // Completes "\x1b[18;2~", which is Shift-F7. The x arrives in the same read and must stay queued
  // for the next call.
  FeedBytes(d, "8;2~x");
  ASSERT_TRUE(NextKey(d, false, k));
  EXPECT_EQ(k, kKeyShiftF7);
  ASSERT_TRUE(NextKey(d, false, k));
  EXPECT_EQ(k, "x");
  EXPECT_FALSE(NextKey(d, false, k));
  EXPECT_FALSE(HasIncompletePrefix(d));
}

// A lone Esc, once the sequence delay has passed, waits for a digit: one
// that comes makes a function key, anything else follows the Esc as a key
// of its own, and when the digit delay passes too the Esc is the Esc key.
TEST(KeyDecoder, LoneEscWaitsForADigitOnly) {
  struct Late {
    const char* name;
    std::string after;  // bytes that come after the sequence delay
    bool digitDelayPassed;  // before they come
    std::vector<std::string> keys;
  };
  const Late cases[] = {
      {"digit in time", "7", false, {E(65)}},
      {"zero in time", "0", false, {E(68)}},
      {"letter is no Alt", "a", false, {kKeyEsc, "a"}},
      {"sequence after it", "\x1b[A", false, {kKeyEsc, E(72)}},
      {"another Esc", "\x1b", false, {kKeyEsc, kKeyEsc}},
      {"digit too late", "7", true, {kKeyEsc, "7"}},
      {"nothing", "", true, {kKeyEsc}},
  };
  for (const Late& c : cases) {
    KeyDecoder d;
    std::string k;
    std::vector<std::string> keys;
    FeedBytes(d, "\x1b");
    EXPECT_FALSE(NextKey(d, false, k)) << c.name;
    // The sequence delay alone gives no key for a lone Esc. It sets lateEsc, after which a
    // following "a" is a key of its own and no longer Alt-A.
    EXPECT_FALSE(SettleSequence(d, k)) << c.name;
    EXPECT_TRUE(d.lateEsc) << c.name;
    EXPECT_TRUE(HasIncompletePrefix(d)) << c.name;
    // Passing true ends the wait for a digit and hands out the Esc, so a "7" fed afterwards is the
    // plain digit and not F7.
    if (c.digitDelayPassed && NextKey(d, true, k)) keys.push_back(k);
    FeedBytes(d, c.after);
    while (NextKey(d, false, k) || NextKey(d, true, k)) keys.push_back(k);
    EXPECT_EQ(keys, c.keys) << c.name;
    EXPECT_TRUE(d.pending.empty()) << c.name;
  }
  // A cut-off sequence settles at the sequence delay, as before.
  KeyDecoder d;
  std::string k;
  // No digit could turn this into a function key, so settling gives the Esc at once and leaves the
  // "[" as the next key.
  FeedBytes(d, "\x1b[");
  ASSERT_TRUE(SettleSequence(d, k));
  EXPECT_EQ(k, kKeyEsc);
  ASSERT_TRUE(NextKey(d, false, k));
  EXPECT_EQ(k, "[");
}

TEST(KeyDecoder, EndlessSequenceIsDroppedNotHeld) {
  // 102 bytes with no final letter. Although more may follow, all of them are dropped, or a stream
  // like this would hold back every later key.
  std::string junk = "\x1b[" + std::string(100, '1');
  KeyStep s = DecodeKey(junk, false);
  EXPECT_EQ(s.what, KeyParse::Dropped);
  EXPECT_EQ(s.used, junk.size());
}

// A bracketed paste is one key holding its text (UTF-8 as code page 437,
// line ends and tabs kept for the editor to judge); it waits for its end.
TEST(KeyDecoder, BracketedPasteIsOneKeyWithItsText) {
  const std::string start = "\x1b[200~", end = "\x1b[201~";
  // The arrow sequence inside the paste vanishes and does not act as a key, while the line end and
  // tab stay. The x after the end mark is typed text again.
  EXPECT_EQ(DecodeAll(start + "Jos\xc3\xa9 \x1b[A\r\n\t" + end + "x"),
            (std::vector<std::string>{PasteKey("Jos\x82 \r\n\t"), "x"}));
  // An empty paste still gives a key, with no text in it.
  EXPECT_EQ(DecodeAll(start + end), (std::vector<std::string>{PasteKey("")}));
  KeyDecoder d;
  std::string k;
  FeedBytes(d, start + "ab");
  EXPECT_FALSE(NextKey(d, false, k));
  EXPECT_TRUE(HasIncompletePrefix(d));
  // The text from both reads joins into one key; nothing was handed out before the end mark.
  FeedBytes(d, "c" + end);
  ASSERT_TRUE(NextKey(d, false, k));
  EXPECT_EQ(k, PasteKey("abc"));
  EXPECT_TRUE(IsPaste(k));
  EXPECT_EQ(PastedText(k), "abc");
  // Cut off (the end never came): what arrived is the paste.
  EXPECT_EQ(DecodeAll(start + "ab"), (std::vector<std::string>{PasteKey("ab")}));
}

}  // namespace
}  // namespace ks
