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

// The 8-bit character sets a terminal that does not take UTF-8 may use.
enum class EightBitSet : uint8_t {
  Cp437,   // the PC's own bytes
  Latin1,  // ISO 8859-1 (also taken for the C locale's plain ASCII)
  Latin9,  // ISO 8859-15: Latin-1 but for eight places (the euro sign ...)
  Ascii,   // anything else: only 32-126 are known to show as themselves
};

// The character a terminal of set shows for byte, 0 when it is none (C1
// controls, and bytes 128-255 of Ascii).
char32_t EightBitToUnicode(uint8_t byte, EightBitSet set);

// The byte that shows the code page 437 glyph ch on a terminal of set: the
// glyph itself where the set has it, else the nearest plain ASCII look-alike
// (a box corner as "+", a full block as "#"). Never a control byte.
char Cp437ToEightBit(uint8_t ch, EightBitSet set);

// Appends the UTF-8 form of codePoint.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace platform
