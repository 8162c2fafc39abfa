// The .ANS writer and reader. The reader is a small ANSI interpreter at the
// picture's width (80 columns unless its SAUCE record says otherwise):
// printable bytes write a cell and advance, CR, LF, BS and Tab move, and of
// the escape sequences SGR (colours, reverse video, and 256-colour and
// 24-bit colours taken to the nearest of the PC's 16), CUP/HVP,
// CUU/CUD/CUF/CUB, save and restore of the cursor and ED 2 (clear) act;
// every other sequence is read to its end and passed over. A byte 26 (end of
// file) ends the art. Only the picture's top-left 80 x 20 cells land on the
// screen. A SAUCE record of binary text (glyph and attribute pairs) is read
// as such.
#include "world/ansi_art.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "common/format.h"

namespace world {
namespace {

constexpr uint8_t kEndOfFile = 26;
using common::kEscapeByte;
// What every sequence the writer puts out begins with: ESC [.
constexpr char kSequenceStart[] = {static_cast<char>(kEscapeByte), '[', '\0'};
constexpr size_t kSauceSize = 128;
constexpr size_t kCommentLineSize = 64;

// PC colour number to ANSI colour number (0 black, 1 blue ... 7 grey).
constexpr std::array<uint8_t, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

struct Pen {
  uint8_t foreground = 7;  // 0-15
  uint8_t background = 0;  // 0-15 (8-15 only from iCE colours)
  bool blink = false;
  bool operator==(const Pen&) const = default;
};

// The PC's 16 colours as a VGA shows them.
constexpr std::array<std::array<int, 3>, 16> kPcRgb = {{{0, 0, 0},
                                                        {0, 0, 170},
                                                        {0, 170, 0},
                                                        {0, 170, 170},
                                                        {170, 0, 0},
                                                        {170, 0, 170},
                                                        {170, 85, 0},
                                                        {170, 170, 170},
                                                        {85, 85, 85},
                                                        {85, 85, 255},
                                                        {85, 255, 85},
                                                        {85, 255, 255},
                                                        {255, 85, 85},
                                                        {255, 85, 255},
                                                        {255, 255, 85},
                                                        {255, 255, 255}}};

// The PC colour nearest to r, g, b.
uint8_t NearestPcColour(int r, int g, int b) {
  uint8_t best = 0;
  int bestDistance = INT32_MAX;
  for (uint8_t c = 0; c < 16; ++c) {
    const int dr = r - kPcRgb[c][0], dg = g - kPcRgb[c][1], db = b - kPcRgb[c][2];
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) bestDistance = distance, best = c;
  }
  return best;
}

// Colour n of the 256-colour palette as the nearest PC colour: 0-15 the
// terminal's own 16 (ANSI order), 16-231 a 6 x 6 x 6 cube, 232-255 greys.
uint8_t PcColourOf256(int n) {
  if (n < 16) {
    const uint8_t ansi = static_cast<uint8_t>(n & 7);
    const uint8_t pc = static_cast<uint8_t>(std::find(kAnsiOfPc.begin(), kAnsiOfPc.end(), ansi) -
                                            kAnsiOfPc.begin());
    return static_cast<uint8_t>(pc | (n & 8));
  }
  if (n < 232) {
    constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    const int i = n - 16;
    return NearestPcColour(kLevels[i / 36], kLevels[(i / 6) % 6], kLevels[i % 6]);
  }
  const int grey = 8 + 10 * (n - 232);
  return NearestPcColour(grey, grey, grey);
}

void AppendSgr(std::string& out, const Pen& pen) {
  out += kSequenceStart;
  out += '0';
  if (pen.foreground >= 8) out += ";1";
  if (pen.blink) out += ";5";
  out += ";3";
  out += static_cast<char>('0' + kAnsiOfPc[pen.foreground & 7]);
  out += ";4";
  out += static_cast<char>('0' + kAnsiOfPc[pen.background & 7]);
  out += 'm';
}

void PutField(std::string& out, std::string_view text, size_t width, char fill) {
  std::string field(text.substr(0, width));
  field.resize(width, fill);
  out += field;
}

void PutU16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Where the SAUCE record starts (and with it its comment block), or npos.
// sauceFlags gets the record's flags byte.
// What a SAUCE record says of the picture.
struct SauceInfo {
  uint8_t flags = 0;
  // Characters per line: TInfo1 of character art, twice the file type of
  // binary text.
  int width = kScreenColumns;
  // Glyph and attribute pairs rather than ANSI text.
  bool binaryText = false;
};

constexpr uint8_t kSauceCharacter = 1;
constexpr uint8_t kSauceBinaryText = 5;
// The widest picture read; wider SAUCE widths are taken as this.
constexpr int kMaxArtWidth = 4096;

size_t SauceStart(std::string_view art, SauceInfo& info) {
  info = SauceInfo{};
  if (art.size() < kSauceSize) return std::string_view::npos;
  const size_t at = art.size() - kSauceSize;
  if (art.substr(at, 7) != "SAUCE00") return std::string_view::npos;
  info.flags = static_cast<uint8_t>(art[at + 105]);
  const uint8_t dataType = static_cast<uint8_t>(art[at + 94]);
  const uint8_t fileType = static_cast<uint8_t>(art[at + 95]);
  const int tinfo1 = static_cast<uint8_t>(art[at + 96]) | static_cast<uint8_t>(art[at + 97]) << 8;
  // ASCII, ANSi and ANSiMation art name their width; 0 leaves 80.
  if (dataType == kSauceCharacter && fileType <= 2 && tinfo1 > 0)
    info.width = std::min(tinfo1, kMaxArtWidth);
  if (dataType == kSauceBinaryText && fileType > 0) {
    info.binaryText = true;
    info.width = fileType * 2;
  }
  const size_t comments = static_cast<uint8_t>(art[at + 104]);
  const size_t block = 5 + comments * kCommentLineSize;
  if (comments > 0 && at >= block && art.substr(at - block, 5) == "COMNT") return at - block;
  return at;
}

class Reader {
 public:
  Reader(MapScreen& screen, bool iceColours, int width)
      : screen_(screen), ice_(iceColours), width_(width) {
    for (auto& row : bright_) row.fill(false);
  }
  void Run(std::string_view art);
  // Glyph and attribute pairs, width_ of them a line.
  void RunBinary(std::string_view art);
  // Cells that ended with a bright background.
  int brightBackgrounds() const {
    int count = 0;
    for (const auto& row : bright_)
      count += static_cast<int>(std::count(row.begin(), row.end(), true));
    return count;
  }

 private:
  void Put(uint8_t glyph);
  void Sequence(std::string_view params, uint8_t final);
  void Sgr(std::string_view params);
  void Clear();
  void Store(uint8_t glyph, uint8_t foreground, uint8_t background);

  MapScreen& screen_;
  bool ice_;
  int width_;  // the picture's characters per line
  Pen pen_;
  bool bold_ = false;
  bool reverse_ = false;
  int x_ = 0;  // from 0; may stand past the last column or row
  int y_ = 0;
  int savedX_ = 0;
  int savedY_ = 0;
  std::array<std::array<bool, kScreenColumns>, kScreenRows> bright_;
};

// The numbers of a parameter string ("1;33" gives 1, 33); an empty one is 0.
// Colons part numbers as semicolons do ("38:5:196").
std::vector<int> Numbers(std::string_view params) {
  std::vector<int> numbers{0};
  for (char c : params) {
    if (c == ';' || c == ':') {
      if (numbers.size() < 64) numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 9999);
    }
  }
  return numbers;
}

// A cell at x_, y_ when it lies on the screen: foreground 0-15 (16 or more
// blinks), background 0-15 (8-15 kept dark and counted).
void Reader::Store(uint8_t glyph, uint8_t foreground, uint8_t background) {
  if (x_ >= kScreenColumns || y_ >= kScreenRows) return;
  const int x = x_ + 1;
  const int y = y_ + 1;
  screen_.setCellGlyph(x, y, glyph);
  screen_.setCellForeground(x, y, static_cast<int8_t>(foreground));
  screen_.setCellBackground(x, y, static_cast<int8_t>(background & 7));
  bright_[y_][x_] = background >= 8;
}

void Reader::Put(uint8_t glyph) {
  uint8_t foreground = static_cast<uint8_t>(pen_.foreground | (bold_ ? 8 : 0));
  uint8_t background = pen_.background;
  if (reverse_) {
    // As ANSI.SYS reverses: the two colours change places, the intensity
    // stays with the foreground.
    const uint8_t intensity = foreground & 8;
    foreground = static_cast<uint8_t>((background & 7) | intensity);
    background = static_cast<uint8_t>((pen_.foreground & 7) | (pen_.background & 8));
  }
  if (pen_.blink) foreground = static_cast<uint8_t>(foreground + 16);
  Store(glyph, foreground, background);
  // The last column of the picture written: on to the next line.
  if (++x_ >= width_) {
    x_ = 0;
    ++y_;
  }
}

void Reader::RunBinary(std::string_view art) {
  Clear();
  for (size_t i = 0; i + 1 < art.size() && y_ < kScreenRows; i += 2) {
    const uint8_t glyph = static_cast<uint8_t>(art[i]);
    const uint8_t attribute = static_cast<uint8_t>(art[i + 1]);
    uint8_t foreground = attribute & 15;
    uint8_t background = (attribute >> 4) & 7;
    if (attribute & 0x80) {
      if (ice_)
        background = static_cast<uint8_t>(background | 8);
      else
        foreground = static_cast<uint8_t>(foreground + 16);
    }
    Store(glyph, foreground, background);
    if (++x_ >= width_) {
      x_ = 0;
      ++y_;
    }
  }
}

void Reader::Clear() {
  for (auto& row : bright_) row.fill(false);
  for (int x = 1; x <= kScreenColumns; ++x) {
    for (int y = 1; y <= kScreenRows; ++y) {
      screen_.setCellGlyph(x, y, ' ');
      screen_.setCellForeground(x, y, 7);
      screen_.setCellBackground(x, y, 0);
    }
  }
}

void Reader::Sgr(std::string_view params) {
  const std::vector<int> numbers = Numbers(params);
  // 38 (foreground), 48 (background) and 58 (underline, no PC colour) take
  // their colour from the numbers after them: 5 and an index of the 256, or
  // 2 and red, green, blue. With colons ("38:2::r:g:b") a colour space may
  // stand before red.
  const bool colons = params.find(':') != std::string_view::npos;
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 38 || n == 48 || n == 58) {
      int colour = -1;
      if (i + 2 < numbers.size() && numbers[i + 1] == 5) {
        colour = PcColourOf256(std::min(numbers[i + 2], 255));
        i += 2;
      } else if (i + 1 < numbers.size() && numbers[i + 1] == 2) {
        const size_t rgb = colons && i + 5 < numbers.size() ? i + 3 : i + 2;
        if (rgb + 2 < numbers.size()) {
          colour = NearestPcColour(std::min(numbers[rgb], 255), std::min(numbers[rgb + 1], 255),
                                   std::min(numbers[rgb + 2], 255));
          i = rgb + 2;
        } else {
          i = numbers.size();
        }
      } else {
        i = numbers.size();  // a form not known: the rest cannot be read
      }
      if (colour < 0 || n == 58) continue;
      if (n == 38) {
        pen_.foreground = static_cast<uint8_t>(colour);
      } else {
        pen_.background = static_cast<uint8_t>(colour);
      }
    } else if (n == 0) {
      pen_ = Pen{};
      bold_ = false;
      reverse_ = false;
    } else if (n == 1) {
      bold_ = true;
    } else if (n == 5 || n == 6) {
      if (ice_)
        pen_.background = static_cast<uint8_t>(pen_.background | 8);
      else
        pen_.blink = true;
    } else if (n == 7) {
      reverse_ = true;
    } else if (n == 22) {
      bold_ = false;
    } else if (n == 25) {
      pen_.blink = false;
      if (ice_) pen_.background = static_cast<uint8_t>(pen_.background & 7);
    } else if (n == 27) {
      reverse_ = false;
    } else if (n >= 30 && n <= 37) {
      pen_.foreground = static_cast<uint8_t>(std::find(kAnsiOfPc.begin(), kAnsiOfPc.end(), n - 30) -
                                             kAnsiOfPc.begin());
    } else if (n == 39) {
      pen_.foreground = 7;
    } else if (n >= 40 && n <= 47) {
      const uint8_t pc = static_cast<uint8_t>(
          std::find(kAnsiOfPc.begin(), kAnsiOfPc.end(), n - 40) - kAnsiOfPc.begin());
      pen_.background = static_cast<uint8_t>((pen_.background & 8) | pc);
    } else if (n == 49) {
      pen_.background = static_cast<uint8_t>(pen_.background & 8);
    } else if (n >= 90 && n <= 97) {
      pen_.foreground = static_cast<uint8_t>(std::find(kAnsiOfPc.begin(), kAnsiOfPc.end(), n - 90) -
                                             kAnsiOfPc.begin());
      bold_ = true;
    } else if (n >= 100 && n <= 107) {
      pen_.background = static_cast<uint8_t>(
          8 | (std::find(kAnsiOfPc.begin(), kAnsiOfPc.end(), n - 100) - kAnsiOfPc.begin()));
    }
  }
}

void Reader::Sequence(std::string_view params, uint8_t final) {
  const std::vector<int> n = Numbers(params);
  const int count = std::max(n[0], 1);
  switch (final) {
    case 'm':
      Sgr(params);
      break;
    case 'H':
    case 'f':
      y_ = std::max(n[0], 1) - 1;
      x_ = std::max(n.size() > 1 ? n[1] : 0, 1) - 1;
      break;
    case 'A':
      y_ = std::max(y_ - count, 0);
      break;
    case 'B':
      y_ = std::min(y_ + count, 9999);
      break;
    case 'C':
      x_ = std::min(x_ + count, width_ - 1);
      break;
    case 'D':
      x_ = std::max(x_ - count, 0);
      break;
    case 's':
      savedX_ = x_, savedY_ = y_;
      break;
    case 'u':
      x_ = savedX_, y_ = savedY_;
      break;
    case 'J':
      if (n[0] == 2) {
        Clear();
        x_ = y_ = 0;
      }
      break;
    default:
      break;  // not a sequence that draws
  }
}

void Reader::Run(std::string_view art) {
  Clear();
  size_t i = 0;
  while (i < art.size()) {
    const uint8_t byte = static_cast<uint8_t>(art[i++]);
    if (byte == kEndOfFile) break;
    if (byte == '\r') {
      x_ = 0;
    } else if (byte == '\n') {
      x_ = 0;
      ++y_;
    } else if (byte == kEscapeByte) {
      if (i >= art.size() || art[i] != '[') continue;  // a lone Esc draws nothing
      ++i;
      const size_t start = i;
      while (i < art.size() && static_cast<uint8_t>(art[i]) >= 0x20 &&
             static_cast<uint8_t>(art[i]) <= 0x3F)
        ++i;
      if (i >= art.size()) break;
      const uint8_t final = static_cast<uint8_t>(art[i]);
      if (final < 0x40 || final > 0x7E) continue;  // broken off: the byte counts by itself
      ++i;
      Sequence(art.substr(start, i - 1 - start), final);
    } else if (byte == 7) {
      // the bell rings, nothing is drawn
    } else if (byte == 8) {
      x_ = std::max(x_ - 1, 0);
    } else if (byte == '\t') {
      // On to the next tab stop, every 8 columns.
      x_ = (x_ / 8 + 1) * 8;
      if (x_ >= width_) {
        x_ = 0;
        ++y_;
      }
    } else {
      Put(byte);
    }
    if (y_ > 9999) y_ = 9999;
  }
}

}  // namespace

Rgb PcColourRgb(int colour) {
  const auto& rgb = kPcRgb[static_cast<size_t>(colour & 15)];
  return Rgb{static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]),
             static_cast<uint8_t>(rgb[2])};
}

bool AnsiCannotHold(uint8_t glyph) {
  return glyph == 7 || glyph == 8 || glyph == 9 || glyph == 10 || glyph == 13 ||
         glyph == kEndOfFile || glyph == kEscapeByte;
}

uint8_t CellAttribute(const MapScreen& screen, int x, int y) {
  const uint8_t foreground = static_cast<uint8_t>(screen.cellForeground(x, y));
  const uint8_t background = static_cast<uint8_t>(screen.cellBackground(x, y));
  uint8_t attribute = static_cast<uint8_t>(((background & 7) << 4) | (foreground & 15));
  if (foreground > 15) attribute |= 0x80;
  return attribute;
}

AnsiExport ExportAnsi(const MapScreen& screen, std::string_view date) {
  AnsiExport result;
  std::string& out = result.bytes;
  bool first = true;
  Pen pen;
  for (int y = 1; y <= kScreenRows; ++y) {
    for (int x = 1; x <= kScreenColumns; ++x) {
      const uint8_t attribute = CellAttribute(screen, x, y);
      const Pen cellPen{static_cast<uint8_t>(attribute & 15),
                        static_cast<uint8_t>((attribute >> 4) & 7), (attribute & 0x80) != 0};
      if (first || !(cellPen == pen)) AppendSgr(out, cellPen);
      first = false;
      pen = cellPen;
      uint8_t glyph = screen.cellGlyph(x, y);
      if (AnsiCannotHold(glyph)) {
        glyph = ' ';
        ++result.blanked;
      }
      out += static_cast<char>(glyph);
    }
  }
  out += kSequenceStart;
  out += "0m";
  const uint32_t artSize = static_cast<uint32_t>(out.size());
  out += static_cast<char>(kEndOfFile);
  out += "SAUCE00";
  PutField(out, screen.screenName(), 35, ' ');  // title
  PutField(out, "", 20, ' ');                   // author
  PutField(out, "", 20, ' ');                   // group
  PutField(out, date, 8, ' ');
  PutU32(out, artSize);
  out += static_cast<char>(1);  // character art
  out += static_cast<char>(1);  // ANSi
  PutU16(out, kScreenColumns);
  PutU16(out, kScreenRows);
  PutU16(out, 0);
  PutU16(out, 0);
  out += static_cast<char>(0);  // no comment lines
  out += static_cast<char>(0);  // blink is blink, font spacing and aspect left to the viewer
  PutField(out, "IBM VGA", 22, '\0');
  return result;
}

AnsiImport ImportAnsi(std::string_view art, MapScreen& screen) {
  SauceInfo sauceInfo;
  const size_t sauce = SauceStart(art, sauceInfo);
  if (sauce != std::string_view::npos) art = art.substr(0, sauce);
  Reader reader(screen, (sauceInfo.flags & 1) != 0, sauceInfo.width);
  if (sauceInfo.binaryText) {
    // The end-of-file mark before the record is no cell.
    if (!art.empty() && art.size() % 2 == 1 && art.back() == kEndOfFile) art.remove_suffix(1);
    reader.RunBinary(art);
  } else {
    reader.Run(art);
  }
  return AnsiImport{reader.brightBackgrounds()};
}

}  // namespace world
