/*
 * Converts between code page 437 bytes, Unicode code points, UTF-8 and a terminal's 8-bit sets.
 * The forward table gives each byte's glyph directly. The way back binary-searches a sorted copy,
 * built on first use, with three extra look-alikes. Cp437ToEightBit picks one of three results for
 * each terminal set: the byte itself, the same glyph in Latin-1 or Latin-9, or a plain ASCII
 * look-alike.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace platform {
namespace {

// Indexed by the byte itself, 0x00 to 0xFF; every entry fits in one UTF-16 unit.
constexpr std::array<char16_t, 256> kTable = {
    // 0x00: control range, shown as the PC's glyphs
    u' ',
    u'☺',
    u'☻',
    u'♥',
    u'♦',
    u'♣',
    u'♠',
    u'•',
    u'◘',
    u'○',
    u'◙',
    u'♂',
    u'♀',
    u'♪',
    u'♫',
    u'☼',
    u'►',
    u'◄',
    u'↕',
    u'‼',
    u'¶',
    u'§',
    u'▬',
    u'↨',
    u'↑',
    u'↓',
    u'→',
    u'←',
    u'∟',
    u'↔',
    u'▲',
    u'▼',
    // 0x20: ASCII
    u' ',
    u'!',
    u'"',
    u'#',
    u'$',
    u'%',
    u'&',
    u'\'',
    u'(',
    u')',
    u'*',
    u'+',
    u',',
    u'-',
    u'.',
    u'/',
    u'0',
    u'1',
    u'2',
    u'3',
    u'4',
    u'5',
    u'6',
    u'7',
    u'8',
    u'9',
    u':',
    u';',
    u'<',
    u'=',
    u'>',
    u'?',
    u'@',
    u'A',
    u'B',
    u'C',
    u'D',
    u'E',
    u'F',
    u'G',
    u'H',
    u'I',
    u'J',
    u'K',
    u'L',
    u'M',
    u'N',
    u'O',
    u'P',
    u'Q',
    u'R',
    u'S',
    u'T',
    u'U',
    u'V',
    u'W',
    u'X',
    u'Y',
    u'Z',
    u'[',
    u'\\',
    u']',
    u'^',
    u'_',
    u'`',
    u'a',
    u'b',
    u'c',
    u'd',
    u'e',
    u'f',
    u'g',
    u'h',
    u'i',
    u'j',
    u'k',
    u'l',
    u'm',
    u'n',
    u'o',
    u'p',
    u'q',
    u'r',
    u's',
    u't',
    u'u',
    u'v',
    u'w',
    u'x',
    u'y',
    u'z',
    u'{',
    u'|',
    u'}',
    u'~',
    u'⌂',
    // 0x80: accented letters and currency
    u'Ç',
    u'ü',
    u'é',
    u'â',
    u'ä',
    u'à',
    u'å',
    u'ç',
    u'ê',
    u'ë',
    u'è',
    u'ï',
    u'î',
    u'ì',
    u'Ä',
    u'Å',
    u'É',
    u'æ',
    u'Æ',
    u'ô',
    u'ö',
    u'ò',
    u'û',
    u'ù',
    u'ÿ',
    u'Ö',
    u'Ü',
    u'¢',
    u'£',
    u'¥',
    u'₧',
    u'ƒ',
    u'á',
    u'í',
    u'ó',
    u'ú',
    u'ñ',
    u'Ñ',
    u'ª',
    u'º',
    u'¿',
    u'⌐',
    u'¬',
    u'½',
    u'¼',
    u'¡',
    u'«',
    u'»',
    // 0xB0: shades and box drawing
    u'░',
    u'▒',
    u'▓',
    u'│',
    u'┤',
    u'╡',
    u'╢',
    u'╖',
    u'╕',
    u'╣',
    u'║',
    u'╗',
    u'╝',
    u'╜',
    u'╛',
    u'┐',
    u'└',
    u'┴',
    u'┬',
    u'├',
    u'─',
    u'┼',
    u'╞',
    u'╟',
    u'╚',
    u'╔',
    u'╩',
    u'╦',
    u'╠',
    u'═',
    u'╬',
    u'╧',
    u'╨',
    u'╤',
    u'╥',
    u'╙',
    u'╘',
    u'╒',
    u'╓',
    u'╫',
    u'╪',
    u'┘',
    u'┌',
    u'█',
    u'▄',
    u'▌',
    u'▐',
    u'▀',
    // 0xE0: Greek and mathematics
    u'α',
    u'ß',
    u'Γ',
    u'π',
    u'Σ',
    u'σ',
    u'µ',
    u'τ',
    u'Φ',
    u'Θ',
    u'Ω',
    u'δ',
    u'∞',
    u'φ',
    u'ε',
    u'∩',
    u'≡',
    u'±',
    u'≥',
    u'≤',
    u'⌠',
    u'⌡',
    u'÷',
    u'≈',
    u'°',
    u'∙',
    u'·',
    u'√',
    u'ⁿ',
    u'²',
    u'■',
    u'\u00A0',
};

// Sorted (code point, byte) pairs for the way back. Byte 0 is left out: the
// space stands for it.
struct ReverseTable {
  // Room for bytes 1-255 plus the three look-alikes added below; size counts the entries filled.
  std::array<std::pair<char32_t, uint8_t>, 255 + 3> entries{};
  size_t size = 0;
  ReverseTable() {
    // Byte 0 is skipped so a space maps back only to 0x20.
    for (int b = 1; b < 256; ++b) entries[size++] = {kTable[b], static_cast<uint8_t>(b)};
    entries[size++] = {U'β', 0xE1};
    entries[size++] = {U'μ', 0xE6};
    entries[size++] = {U'Ω', 0xEA};
    // Sorting by code point, then byte, is what lets UnicodeToCp437 binary-search; an entry
    // appended after this line would be missed.
    std::sort(entries.begin(), entries.begin() + size);
  }
};

// A function-local static: built once, on the first call, and shared afterwards.
const ReverseTable& Reverse() {
  static const ReverseTable table;
  return table;
}

}  // namespace

namespace {

// Each glyph's plain ASCII look-alike.
constexpr char kAsciiLookAlike[257] =
    " oo*****#o#oodd*><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    ".:#|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpEsutOOOd8oen"
    "=+><||/~o..vn2# ";
// One look-alike for each of the 256 bytes, plus the terminating NUL.
static_assert(sizeof kAsciiLookAlike == 257);

// Where ISO 8859-15 differs from Latin-1.
constexpr std::pair<uint8_t, char16_t> kLatin9[] = {
    {0xA4, u'\u20AC'}, {0xA6, u'\u0160'}, {0xA8, u'\u0161'}, {0xB4, u'\u017D'},
    {0xB8, u'\u017E'}, {0xBC, u'\u0152'}, {0xBD, u'\u0153'}, {0xBE, u'\u0178'}};

}  // namespace

char32_t EightBitToUnicode(uint8_t byte, EightBitSet set) {
  // Bytes below 0x80 are taken as themselves in every set, control bytes included.
  if (byte < 0x80) return byte;
  switch (set) {
    case EightBitSet::Cp437:
      return Cp437ToUnicode(byte);
    case EightBitSet::Latin9:
      // Latin-9 first checks its eight replaced places; any other byte falls through and is read
      // as Latin-1.
      for (const auto& [at, unicode] : kLatin9)
        if (at == byte) return unicode;
      [[fallthrough]];
    case EightBitSet::Latin1:
      // 0x80-0x9F are C1 controls, which show nothing, hence 0.
      return byte >= 0xA0 ? byte : 0;
    case EightBitSet::Ascii:
      break;
  }
  return 0;
}

char Cp437ToEightBit(uint8_t ch, EightBitSet set) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<char>(ch);
  // A code page 437 terminal gets high bytes as they are; the control-range glyphs (0x00-0x1F,
  // 0x7F) still go to the look-alike table.
  if (set == EightBitSet::Cp437 && ch >= 0x80) return static_cast<char>(ch);
  if (set == EightBitSet::Latin1 || set == EightBitSet::Latin9) {
    const char32_t unicode = Cp437ToUnicode(ch);
    // The glyph is kept only when its code point is above the no-break space and no higher than
    // 0xFF, and the set shows that byte as the same character. Example: 0xAC is ¼, U+00BC. Latin-1
    // returns byte 0xBC, but Latin-9 shows 0xBC as U+0152, so the look-alike is used instead.
    if (unicode > 0xA0 && unicode <= 0xFF &&
        EightBitToUnicode(static_cast<uint8_t>(unicode), set) == unicode)
      return static_cast<char>(unicode);
  }
  // Indexed by the byte, so every value from 0 to 255 has an entry.
  return kAsciiLookAlike[ch];
}

char32_t Cp437ToUnicode(uint8_t ch) {
  return kTable[ch];
}

int UnicodeToCp437(char32_t codePoint) {
  const ReverseTable& r = Reverse();
  auto end = r.entries.begin() + r.size;
  // Searching for (codePoint, 0) lands on the lowest byte paired with codePoint, if there is one.
  auto it = std::lower_bound(r.entries.begin(), end, std::make_pair(codePoint, uint8_t{0}));
  if (it == end || it->first != codePoint) return -1;
  return it->second;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace platform
