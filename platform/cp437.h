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

}  // namespace ks
