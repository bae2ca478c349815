// Code page 437, the PC's character set, to and from Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ks {

// The glyph the PC shows for a byte (0 is a blank; 1..31 and 127 are the
// PC's pictures, for example 24 up arrow, 26 right arrow).
char32_t Cp437ToUnicode(uint8_t byte);

// The byte 128..255 whose glyph is cp, or -1 (used for typed characters,
// which never become control bytes).
int UnicodeToCp437Upper(char32_t cp);

// The letters a user types into the program's texts: the code page's
// characters 128..254 but the fill of untyped keys (177, the shaded block)
// and the ditto dot (250), which the program shows itself.
inline constexpr uint8_t kUntypedFill = 177;
inline constexpr uint8_t kDittoDot = 250;
constexpr bool IsCp437Letter(uint8_t b) { return b >= 128 && b <= 254 && b != kUntypedFill && b != kDittoDot; }
// A character a text setting or a record's text keeps: the printable
// ASCII characters and the letters above.
constexpr bool IsTextByte(uint8_t b) { return (b >= 32 && b <= 126) || IsCp437Letter(b); }

// The byte whose glyph is cp, including the printable ASCII range and the
// pictures of the control bytes, or -1 (used to read a terminal screen back
// as the program's bytes). A blank reads back as 32.
int UnicodeToCp437(char32_t cp);

// Appends the UTF-8 bytes of one code point.
void AppendUtf8(std::string& out, char32_t c);

// Text of the program's bytes as UTF-8 for Linux tools: bytes below 128
// (line ends and form feeds too) stay as they are, each byte above 127
// becomes the UTF-8 of its glyph ("\x9c" gives "£").
std::string Cp437TextToUtf8(std::string_view text);

// The first code point of UTF-8 text (0 when there is none or it is cut).
char32_t FirstCodePoint(std::string_view utf8);

// A name the program holds (typed, so in code page 437) as the name the
// system knows. A name that already reads as UTF-8 with characters above
// ASCII came from the system (a data file path taken as it was given) and
// stays as it is; any other has its bytes above 127 turned into UTF-8.
std::string HostName(std::string_view name);

// A text from the system (UTF-8, such as the data file's path) as the
// program's text: each character that is printable ASCII or one of the
// letters becomes its byte, any other (and a byte that is not UTF-8) "?".
std::string HostTextToCp437(std::string_view utf8);

// Whether the bytes are all whole, shortest-form UTF-8.
bool ValidUtf8(std::string_view text);

// UTF-8 text as the program's text: each printable ASCII character or
// letter becomes its byte, a letter written as a base letter and a
// combining mark ("u" + U+0308) the letter's byte; any other character (a
// mark with no letter to join, a byte that is not UTF-8) becomes one "?",
// counted in *replaced when given.
std::string Utf8ToCp437Text(std::string_view utf8, int* replaced);

}  // namespace ks
