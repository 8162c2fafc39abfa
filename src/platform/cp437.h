#pragma once
// Code page 437, the PC's character set, against Unicode. One table of 256
// entries covers every byte, including the glyphs the PC shows for the
// control range (0x01 a smiling face ... 0x1F a down triangle, 0x7F a house).
#include <cstdint>
#include <string>

namespace platform {

// The Unicode character the PC shows for a code page 437 byte. Byte 0 shows
// as a blank and maps to the space.
char32_t Cp437ToUnicode(uint8_t ch);

// The code page 437 byte that shows codePoint, or -1 when the PC has no such
// glyph. Besides the table, a few look-alikes are accepted (Greek beta for the
// German sharp s, the micro sign's Greek mu, the ohm sign).
int UnicodeToCp437(char32_t codePoint);

// Appends the UTF-8 form of codePoint.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace platform
