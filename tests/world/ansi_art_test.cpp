// .ANS art in and out of a screen's cells, PNG pictures of screens and of
// the world, and the command-line commands that make them.
#include "world/ansi_art.h"

#include <gtest/gtest.h>
#include <png.h>

#include <random>
#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "common/files.h"
#include "support/shell_fixture.h"
#include "world/picture.h"
#include "world/screen_commands.h"
#include "world/world_file.h"
#include "world_test_helpers.h"

namespace {

using world::kScreenColumns;
using world::kScreenRows;
using world::MapScreen;

// One cell's glyph, foreground and background as plain ints. The defaulted == compares all three,
// so a single EXPECT_EQ reports a wrong colour and a wrong glyph together.
struct CellText {
  int glyph, foreground, background;
  bool operator==(const CellText&) const = default;
};
// Google Test finds this overload by argument-dependent lookup and uses it to print a CellText in
// failure messages.
void PrintTo(const CellText& c, std::ostream* os) {
  *os << "{" << c.glyph << ", " << c.foreground << ", " << c.background << "}";
}
// Column and row are counted from 1, as every loop in these tests passes them.
CellText At(const MapScreen& s, int x, int y) {
  return {s.cellGlyph(x, y), s.cellForeground(x, y), s.cellBackground(x, y)};
}

// A record whose every byte differs from a fresh one's.
MapScreen Patterned(unsigned seed) {
  MapScreen s;
  // The pattern is kMapScreenSize bytes long, so it fills the record exactly. The same seed
  // rebuilds the same screen, which later tests rely on when they compare against Patterned(6)
  // again.
  const auto bytes = world_testing::Pattern(world::kMapScreenSize, seed);
  std::copy(bytes.begin(), bytes.end(), s.bytes.begin());
  return s;
}

// A SAUCE record of character art (data type 1, ANSi) width characters wide,
// or of another data and file type.
std::string Sauce(uint8_t flags, int width = 80, uint8_t dataType = 1, uint8_t fileType = 1) {
  // The layout is "SAUCE00" (7 bytes) plus 35 + 20 + 20 + 8 spaces for title, author, group and
  // date, ending at byte 90. Next come the four-byte file size left zero, the data and file type
  // at 94 and 95, and the width at 96.
  std::string sauce = "SAUCE00" + std::string(35 + 20 + 20 + 8, ' ');
  sauce += std::string(4, '\0');
  sauce += static_cast<char>(dataType);
  sauce += static_cast<char>(fileType);
  // The width is little-endian: 160 gives the bytes 0xA0, 0x00, and 0 gives two zeros.
  sauce += static_cast<char>(width & 0xFF);
  sauce += static_cast<char>(width >> 8);
  // These bytes hold the height of 20 lines at offset 98, then zeros up to the flags byte at 105.
  sauce += std::string("\x14\x00\x00\x00\x00\x00\x00", 7);
  sauce += static_cast<char>(flags);
  // The 22 zero bytes bring the record to the 128 bytes that the export test also expects.
  sauce += std::string(22, '\0');
  return sauce;
}

// Every import case starts from a patterned screen, so matching this space in grey on black proves
// the import wrote the blank rather than leaving old bytes.
const CellText kBlank{32, 7, 0};

// x and y name the cell to check, counted from 1. bright is the expected brightBackgrounds count
// of the import.
struct ImportCase {
  const char* name;
  std::string art;
  int x, y;
  CellText cell;
  int bright = 0;
};

TEST(AnsiImport, ArtBecomesTheCellsGlyphsAndColours) {
  const std::string row80(80, 'x');
  // Colours map from ANSI order to the screen's, with bold adding 8 and blink adding 16. In
  // "\x1b[1;33;44m", 33 is yellow, stored as 6, plus 8 for bold gives 14; 44 is blue, stored as 1.
  // Reverse video on those colours gives foreground 1 + 8 = 9 on background 6. For binary text,
  // SAUCE's file type holds half the width: 80 means 160 columns, 320 bytes a row, so "B" opens
  // row 2. Its attribute 0x4e has foreground 0xe = 14 and background 4.
  const ImportCase cases[] = {
      {"plain text from the top-left", "Hi", 2, 1, {'i', 7, 0}},
      {"bold gives the bright foreground", "\x1b[1;33;44mA", 1, 1, {'A', 14, 1}},
      {"bright foreground as 90-97", "\x1b[96mA", 1, 1, {'A', 11, 0}},
      {"blink adds 16", "\x1b[5;31mB", 1, 1, {'B', 20, 0}},
      {"reset goes back to grey on black", "\x1b[1;5;32;41m\x1b[0mC", 1, 1, {'C', 7, 0}},
      {"code page 437 bytes stay themselves", "\xb0\xdb", 2, 1, {0xdb, 7, 0}},
      {"column 80 moves to the next line", row80 + "y", 1, 2, {'y', 7, 0}},
      {"a full row then CR LF leaves a line blank", row80 + "\r\ny", 1, 3, {'y', 7, 0}},
      {"short rows end with CR LF", "ab\r\ncd", 2, 2, {'d', 7, 0}},
      {"cells the art does not reach are blank", "ab\r\ncd", 3, 1, kBlank},
      {"cursor position", "\x1b[5;10HZ", 10, 5, {'Z', 7, 0}},
      {"cursor forward", "a\x1b[3CZ", 5, 1, {'Z', 7, 0}},
      {"what follows the end-of-file mark is no art", "a\x1aZZZ", 2, 1, kBlank},
      {"a SAUCE record is no art", "a\x1a" + Sauce(0), 2, 1, kBlank},
      {"a SAUCE record without the end-of-file mark", "a" + Sauce(0), 2, 1, kBlank},
      {"iCE colours: blink is a bright background, made dark",
       "\x1b[5;41mA\x1a" + Sauce(1),
       1,
       1,
       {'A', 7, 4},
       1},
      {"a bright background by 100-107", "\x1b[104mAB", 2, 1, {'B', 7, 1}, 2},
      {"bell and backspace", "ab\x07\x08Z", 2, 1, {'Z', 7, 0}},
      {"a tab moves to the next stop of 8", "a\tZ", 9, 1, {'Z', 7, 0}},
      {"a broken sequence draws nothing", "\x1b[12", 1, 1, kBlank},
      {"rows below 20 are cut off", std::string(20, '\n') + "Z", 1, 20, kBlank},
      // Wider art: the top-left 80 x 20 cells, each line at the width SAUCE names.
      {"a 160-column line is not folded",
       row80 + std::string(80, 'y') + "Z\x1a" + Sauce(0, 160),
       1,
       2,
       {'Z', 7, 0}},
      {"a 160-column line's first 80 cells",
       row80 + std::string(80, 'y') + "\x1a" + Sauce(0, 160),
       80,
       1,
       {'x', 7, 0}},
      {"a SAUCE width of 0 is 80", row80 + "Z\x1a" + Sauce(0, 0), 1, 2, {'Z', 7, 0}},
      {"binary text: glyph and attribute pairs",
       "A\x1f" + std::string(318, ' ') + "B\x4e\x1a" + Sauce(0, 0, 5, 80),
       1,
       2,
       {'B', 14, 4}},
      {"binary text: bit 7 blinks", "C\x8c\x1a" + Sauce(0, 0, 5, 40), 1, 1, {'C', 28, 0}},
      // Reverse video swaps the colours; the intensity stays with the foreground.
      {"reverse video", "\x1b[1;33;44;7mA", 1, 1, {'A', 9, 6}},
      {"reverse video ended by 27", "\x1b[33;44;7m\x1b[27mA", 1, 1, {'A', 6, 1}},
      {"reverse video ended by 0", "\x1b[7m\x1b[0mA", 1, 1, {'A', 7, 0}},
      {"reverse video on grey", "\x1b[7mA", 1, 1, {'A', 0, 7}},
      // 256-colour and 24-bit colours: the nearest of the 16, nothing else set.
      {"256 colours: the 5 is no blink", "\x1b[38;5;5mA", 1, 1, {'A', 5, 0}},
      {"256 colours: a bright one of the 16", "\x1b[38;5;15mA", 1, 1, {'A', 15, 0}},
      {"256 colours: the cube", "\x1b[38;5;196mA", 1, 1, {'A', 4, 0}},
      {"256 colours: a grey", "\x1b[38;5;240mA", 1, 1, {'A', 8, 0}},
      {"256 colours: a background", "\x1b[48;5;21mA", 1, 1, {'A', 7, 1}},
      {"24-bit colour", "\x1b[38;2;255;255;0mA", 1, 1, {'A', 14, 0}},
      {"24-bit colour then more codes", "\x1b[38;2;0;0;170;41mA", 1, 1, {'A', 1, 4}},
      {"24-bit colour with colons", "\x1b[38:2::0:170:0mA", 1, 1, {'A', 2, 0}},
      {"24-bit bright background, made dark", "\x1b[48;2;255;255;255mA", 1, 1, {'A', 7, 7}, 1},
      {"an underline colour sets nothing", "\x1b[58;5;9;32mA", 1, 1, {'A', 2, 0}},
  };
  // A fresh patterned screen for each case keeps one case's cells from leaking into the next.
  for (const ImportCase& c : cases) {
    MapScreen screen = Patterned(1);
    const world::AnsiImport result = world::ImportAnsi(c.art, screen);
    EXPECT_EQ(At(screen, c.x, c.y), c.cell) << c.name;
    EXPECT_EQ(result.brightBackgrounds, c.bright) << c.name;
  }
}

// Only the colour and glyph bytes of each cell may change on import. Terrain, hot spots and every
// byte outside the cell block must survive.
TEST(AnsiImport, OnlyGlyphsAndColoursChange) {
  MapScreen screen = Patterned(2);
  const MapScreen before = screen;
  world::ImportAnsi("\x1b[1;31;42mX", screen);
  for (size_t i = 0; i < world::kMapScreenSize; ++i) {
    bool cellColourOrGlyph = false;
    // The cell block runs from kCells up to kHotSpots, kCellSize bytes a cell. This test treats
    // offsets 0 to kCellGlyph within a cell as its colours and glyph.
    if (i >= MapScreen::kCells && i < MapScreen::kHotSpots) {
      const size_t within = (i - MapScreen::kCells) % world::kCellSize;
      cellColourOrGlyph = within <= MapScreen::kCellGlyph;
    }
    if (!cellColourOrGlyph) {
      ASSERT_EQ(screen.bytes[i], before.bytes[i]) << "byte " << i;
    }
  }
}

TEST(AnsiExport, WritesColoursBlanksControlsAndASauceRecord) {
  MapScreen screen;
  for (int x = 1; x <= kScreenColumns; ++x)
    for (int y = 1; y <= kScreenRows; ++y) {
      screen.setCellGlyph(x, y, 'a');
      screen.setCellForeground(x, y, 7);
    }
  screen.setScreenName("Gull Island");
  screen.setCellForeground(1, 1, 14);
  screen.setCellBackground(1, 1, 1);
  // 20 is red (4) with the blink bit 16. The export writes it as "5;31" on black.
  screen.setCellForeground(2, 1, 20);  // red, blinking
  // A viewer carries these out; the tab would shift the rest of the art.
  const uint8_t controls[] = {7, 8, 9, 10, 13, 26, 27};
  for (int i = 0; i < 7; ++i) screen.setCellGlyph(3 + i, 1, controls[i]);

  const world::AnsiExport art = world::ExportAnsi(screen, "20261214");
  const std::string& b = art.bytes;
  EXPECT_EQ(art.blanked, 7);
  // Yellow on blue, blinking red on black, then the seven blanks in grey.
  const std::string start = "\x1b[0;1;33;44ma\x1b[0;5;31;40ma\x1b[0;37;40m       a";
  EXPECT_EQ(b.substr(0, start.size()), start);
  // Exactly one end-of-file mark, then the 128-byte record.
  ASSERT_GE(b.size(), 129u);
  const std::string sauce = b.substr(b.size() - 128);
  EXPECT_EQ(b[b.size() - 129], '\x1a');
  // The first 0x1a must be the mark itself. This holds only because glyph 26 at (8,1) was blanked.
  EXPECT_EQ(b.find('\x1a'), b.size() - 129);
  EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
  // "Gull Island" is 11 characters, padded with 24 spaces to the 35-byte title field.
  EXPECT_EQ(sauce.substr(7, 35), "Gull Island" + std::string(24, ' '));
  EXPECT_EQ(sauce.substr(82, 8), "20261214");
  EXPECT_EQ(static_cast<uint8_t>(sauce[96]), 80);
  EXPECT_EQ(static_cast<uint8_t>(sauce[98]), 20);
  // The file size at offsets 90 and 91 is little-endian. It counts the art alone, without the mark
  // or the record.
  const uint32_t size = static_cast<uint8_t>(sauce[90]) | static_cast<uint8_t>(sauce[91]) << 8;
  EXPECT_EQ(size, b.size() - 129);
  // No line ends: column 80 moves on by itself.
  EXPECT_EQ(b.find('\n'), std::string::npos);
}

TEST(AnsiArt, ARandomScreenComesBackThroughExportAndImport) {
  std::mt19937 random(19);
  MapScreen source = Patterned(3);
  for (int x = 1; x <= kScreenColumns; ++x)
    for (int y = 1; y <= kScreenRows; ++y) {
      uint8_t glyph;
      // Glyphs the export would blank are drawn again, so the round trip can expect blanked to be
      // 0 and every glyph back.
      do glyph = static_cast<uint8_t>(random() % 256);
      while (world::AnsiCannotHold(glyph));
      source.setCellGlyph(x, y, glyph);
      // Foregrounds 0 to 31 include the blink bit. Backgrounds stay 0 to 7, since a bright
      // background does not come back without iCE colours.
      source.setCellForeground(x, y, static_cast<int8_t>(random() % 32));
      source.setCellBackground(x, y, static_cast<int8_t>(random() % 8));
    }
  const world::AnsiExport art = world::ExportAnsi(source, "20260101");
  EXPECT_EQ(art.blanked, 0);
  // The target is patterned differently from the source, so equal terrain afterwards shows the
  // import kept the target's own terrain.
  MapScreen target = Patterned(4);
  const MapScreen before = target;
  world::ImportAnsi(art.bytes, target);
  for (int x = 1; x <= kScreenColumns; ++x)
    for (int y = 1; y <= kScreenRows; ++y) {
      ASSERT_EQ(At(target, x, y), At(source, x, y)) << x << "," << y;
      ASSERT_EQ(target.cellTerrain(x, y), before.cellTerrain(x, y));
    }
  // Every byte from kHotSpots to the end must be unchanged.
  EXPECT_TRUE(std::equal(before.bytes.begin() + MapScreen::kHotSpots, before.bytes.end(),
                         target.bytes.begin() + MapScreen::kHotSpots));
}

// ---- The commands ----------------------------------------------------------

class ScreenCommandsTest : public testing_support::ShellTest {
 protected:
  // MAP.DAT is the screens back to back, kMapScreenSize bytes each, so screen n starts at (n - 1)
  // * kMapScreenSize.
  void WriteMap(const std::vector<MapScreen>& screens) {
    std::vector<uint8_t> bytes;
    for (const MapScreen& s : screens) bytes.insert(bytes.end(), s.bytes.begin(), s.bytes.end());
    testing_support::WriteBytes(File("MAP.DAT"), bytes);
  }
  // Standard error is captured only around the command. The return value goes to code, and the
  // captured text is returned.
  std::string Run(const std::function<int()>& command, int& code) {
    testing::internal::CaptureStderr();
    code = command();
    return testing::internal::GetCapturedStderr();
  }
  static std::string Text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }
  // Width and height from a PNG's header.
  static std::pair<uint32_t, uint32_t> PngSize(const std::vector<uint8_t>& png) {
    auto be = [&](size_t at) {
      return uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 |
             png[at + 3];
    };
    // Byte 16 is just past the 8-byte signature, the chunk length and "IHDR". A short or non-PNG
    // buffer gives {0, 0}, so size checks fail instead of reading past the end.
    if (png.size() < 24 || Text({png.begin(), png.begin() + 8}) != "\x89PNG\r\n\x1a\n")
      return {0, 0};
    return {be(16), be(20)};
  }
  // The pixels of a PNG as red, green, blue.
  struct Pixels {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::array<int, 3> At(uint32_t x, uint32_t y) const {
      // Rows are packed top to bottom at 3 bytes a pixel, with x and y counted from 0.
      const size_t at = 3 * (size_t{y} * width + x);
      return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }
  };
  // A decode failure returns width 0, so the callers' width assertions stop the test before At
  // reads anything.
  static Pixels Decode(const std::vector<uint8_t>& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Pixels pixels;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return pixels;
    image.format = PNG_FORMAT_RGB;
    pixels.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 lets libpng use packed rows, matching the layout At assumes.
    if (!png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr)) return Pixels{};
    pixels.width = image.width;
    pixels.height = image.height;
    return pixels;
  }
  void WriteWorld(const world::WorldRecord& record) {
    testing_support::WriteBytes(File("WORLD.DAT"), {record.bytes.begin(), record.bytes.end()});
  }
};

TEST_F(ScreenCommandsTest, ExportThenImportWritesOnlyTheCellsOfThatScreen) {
  MapScreen painted = Patterned(7);
  for (int x = 1; x <= kScreenColumns; ++x)
    for (int y = 1; y <= kScreenRows; ++y) {
      painted.setCellGlyph(x, y, static_cast<uint8_t>('a' + (x + y) % 26));
      painted.setCellForeground(x, y, static_cast<int8_t>(x * y % 32));
      painted.setCellBackground(x, y, static_cast<int8_t>((x + y) % 8));
    }
  // Glyph 13 makes (4,4) the one cell the export blanks, hence the "1 cell" report below.
  painted.setCellGlyph(4, 4, 13);
  WriteMap({Patterned(5), painted, Patterned(6)});
  int code = -1;
  std::string err =
      Run([&] { return world::ExportAnsiCommand(dir.path(), 2, File("s.ans")); }, code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(err.find("1 cell"), std::string::npos) << err;

  const auto before = testing_support::ReadBytes(File("MAP.DAT"));
  err = Run([&] { return world::ImportAnsiCommand(dir.path(), 3, File("s.ans")); }, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(err, "");
  const auto after = testing_support::ReadBytes(File("MAP.DAT"));
  ASSERT_EQ(after.size(), before.size());
  // Screens 1 and 2 as they were; screen 3 has screen 2's glyphs and colours.
  EXPECT_TRUE(
      std::equal(before.begin(), before.begin() + 2 * world::kMapScreenSize, after.begin()));
  MapScreen third;
  std::copy(after.begin() + 2 * world::kMapScreenSize, after.end(), third.bytes.begin());
  EXPECT_EQ(At(third, 5, 9), At(painted, 5, 9));
  // The blanked cell comes back as a space with its colours kept.
  EXPECT_EQ(At(third, 4, 4),
            (CellText{' ', At(painted, 4, 4).foreground, At(painted, 4, 4).background}));
  // The name and terrain stay screen 3's own, so only glyphs and colours were written.
  EXPECT_EQ(third.screenName(), Patterned(6).screenName());
  EXPECT_EQ(third.cellTerrain(5, 9), Patterned(6).cellTerrain(5, 9));
}

TEST_F(ScreenCommandsTest, FailuresSayWhyOnOneLine) {
  WriteMap({Patterned(1)});
  struct Case {
    const char* name;
    std::function<int()> command;
    const char* says;
  };
  const std::string d = dir.path();
  const Case cases[] = {
      {"no such screen", [&] { return world::ExportAnsiCommand(d, 2, File("a.ans")); },
       "MAP.DAT has no screen 2"},
      {"art file missing", [&] { return world::ImportAnsiCommand(d, 1, File("none.ans")); },
       "none.ans cannot be read"},
      {"unwritable place", [&] { return world::PngCommand(d, 1, File("no/such/dir.png")); },
       "cannot be written"},
      {"no WORLD.DAT", [&] { return world::AtlasCommand(d, File("w.png")); },
       "WORLD.DAT cannot be opened"},
  };
  for (const Case& c : cases) {
    int code = 0;
    const std::string err = Run(c.command, code);
    EXPECT_NE(code, 0) << c.name;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": " << err;
    // Each failure must give exactly one line ending with a newline, besides a non-zero return
    // code.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
  }
  // MAP.DAT keeps its one screen's length after all four failures.
  EXPECT_EQ(testing_support::ReadBytes(File("MAP.DAT")).size(), world::kMapScreenSize);
}

TEST_F(ScreenCommandsTest, PicturesOfAScreenAndOfTheWorld) {
  WriteMap({Patterned(1), Patterned(2), Patterned(3)});
  world::WorldRecord worldRecord;
  worldRecord.setBlockMap(world::BlockNumber(3, 2), 1);
  worldRecord.setBlockMap(world::BlockNumber(4, 4), 3);
  worldRecord.setBlockMap(world::BlockNumber(5, 3), 9);  // no such screen: a crossed box
  WriteWorld(worldRecord);
  int code = -1;
  Run([&] { return world::PngCommand(dir.path(), 2, File("s.png")); }, code);
  EXPECT_EQ(code, 0);
  // A screen is 80 cells of 9 pixels by 20 rows of 16 pixels: 720 x 320.
  EXPECT_EQ(PngSize(testing_support::ReadBytes(File("s.png"))), std::make_pair(720u, 320u));
  std::string err = Run([&] { return world::AtlasCommand(dir.path(), File("w.png")); }, code);
  EXPECT_EQ(code, 0);
  // Blocks (3, 2) to (5, 4): 3 x 3 screens, the crossed box counted.
  EXPECT_EQ(PngSize(testing_support::ReadBytes(File("w.png"))), std::make_pair(2160u, 960u));
  EXPECT_NE(err.find("1 block(s) name a screen past the end of MAP.DAT (it holds 3)"),
            std::string::npos)
      << err;

  // A world spread over the whole grid is too large for one picture.
  worldRecord.setBlockMap(world::BlockNumber(1, 1), 1);
  // The bounding box becomes the whole 80 x 20 grid: 80 x 720 = 57,600 by 20 x 320 = 6,400 pixels.
  // The command refuses it and writes no file.
  worldRecord.setBlockMap(world::BlockNumber(80, 20), 2);
  WriteWorld(worldRecord);
  err = Run([&] { return world::AtlasCommand(dir.path(), File("big.png")); }, code);
  EXPECT_NE(code, 0);
  EXPECT_NE(err.find("80 x 20 blocks"), std::string::npos) << err;
  EXPECT_NE(err.find("57,600 x 6,400 pixels"), std::string::npos) << err;
  EXPECT_FALSE(common::FileExists(File("big.png")));
}

TEST_F(ScreenCommandsTest, ABlinkingCellOnBlackStaysBlack) {
  MapScreen screen;
  for (int x = 1; x <= kScreenColumns; ++x)
    for (int y = 1; y <= kScreenRows; ++y) {
      screen.setCellGlyph(x, y, ' ');
      screen.setCellForeground(x, y, 7);
      screen.setCellBackground(x, y, 0);
    }
  // 16 + 14 is yellow with blink. Cell (1,1) is a space, so only its background shows, and that
  // must stay black rather than turn bright.
  screen.setCellForeground(1, 1, 16 + 14);  // yellow, blinking, on black
  screen.setCellGlyph(2, 1, 219);           // a full block, blinking
  screen.setCellForeground(2, 1, 16 + 14);
  WriteMap({screen});
  int code = -1;
  Run([&] { return world::PngCommand(dir.path(), 1, File("s.png")); }, code);
  ASSERT_EQ(code, 0);
  const Pixels pixels = Decode(testing_support::ReadBytes(File("s.png")));
  ASSERT_EQ(pixels.width, 720u);
  const std::array<int, 3> black{0, 0, 0}, yellow{255, 255, 85};
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 9; ++x) ASSERT_EQ(pixels.At(x, y), black) << x << "," << y;
  // Pixel (13, 8) lies inside cell (2,1), which spans x 9 to 17. Its full block shows the plain
  // yellow foreground.
  EXPECT_EQ(pixels.At(9 + 4, 8), yellow);
}

TEST_F(ScreenCommandsTest, AWholeWorldAtOnePixelPerCellWithLabels) {
  MapScreen solid;  // every cell a blue full block on black
  for (int x = 1; x <= kScreenColumns; ++x)
    for (int y = 1; y <= kScreenRows; ++y) {
      solid.setCellGlyph(x, y, 219);
      solid.setCellForeground(x, y, 1);
      solid.setCellBackground(x, y, 0);
    }
  solid.setScreenName("Moat");
  WriteMap({solid});
  world::WorldRecord worldRecord;
  worldRecord.setBlockMap(world::BlockNumber(1, 1), 1);
  worldRecord.setBlockMap(world::BlockNumber(80, 20), 1);
  worldRecord.setBlockMap(world::BlockNumber(2, 1), 5);  // past the end
  WriteWorld(worldRecord);
  int code = -1;
  std::string err = Run(
      [&] {
        return world::AtlasCommand(dir.path(), File("w.png"), world::AtlasStyle{1, false});
      },
      code);
  ASSERT_EQ(code, 0) << err;
  Pixels pixels = Decode(testing_support::ReadBytes(File("w.png")));
  // At one pixel per cell, 80 blocks of 80 cells make 6400 pixels across, and 20 blocks of 20 rows
  // make 400 down.
  ASSERT_EQ(pixels.width, 6400u);
  ASSERT_EQ(pixels.height, 400u);
  const std::array<int, 3> blue{0, 0, 170}, black{0, 0, 0}, lightRed{255, 85, 85},
      grey{128, 128, 128}, white{255, 255, 255};
  EXPECT_EQ(pixels.At(0, 0), blue);
  EXPECT_EQ(pixels.At(6399, 399), blue);
  // (100, 100) falls in block (2, 6), which names no screen.
  EXPECT_EQ(pixels.At(100, 100), black);  // an empty block
  // The crossed box of block 2: its frame, a diagonal, and black between.
  EXPECT_EQ(pixels.At(80, 5), lightRed);
  EXPECT_EQ(pixels.At(80 + 79, 19), lightRed);
  EXPECT_EQ(pixels.At(80 + 20, 10), black);
  EXPECT_NE(err.find("1 block(s)"), std::string::npos) << err;

  // Labels: the grid on each block's top and left edges, the number and
  // name in white on black below the top edge.
  err = Run(
      [&] {
        return world::AtlasCommand(dir.path(), File("l.png"), world::AtlasStyle{2, true});
      },
      code);
  ASSERT_EQ(code, 0) << err;
  pixels = Decode(testing_support::ReadBytes(File("l.png")));
  ASSERT_EQ(pixels.width, 12800u);
  // At two pixels per cell a block is 160 x 40. (5, 0) is on the top edge of block (1,1), and
  // (160, 30) is on the left edge of block (2,1).
  EXPECT_EQ(pixels.At(5, 0), grey);
  EXPECT_EQ(pixels.At(160, 30), grey);
  EXPECT_EQ(pixels.At(100, 30), blue);
  // "1 Moat" is 6 glyphs of 9 x 16 pixels starting at (1, 1). Its black ground must hide the blue
  // block, and enough white pixels show text was drawn.
  int lit = 0;  // "1 Moat": some of its pixels white, none blue
  for (uint32_t y = 1; y < 17; ++y)
    for (uint32_t x = 1; x < 1 + 6 * 9; ++x) {
      lit += pixels.At(x, y) == white;
      EXPECT_NE(pixels.At(x, y), blue) << x << "," << y;
    }
  EXPECT_GT(lit, 40);
}

TEST_F(ScreenCommandsTest, AHeldMapDatIsWaitedForBeforeTheImportWrites) {
  WriteMap({Patterned(1)});
  // The art is the single byte 'Q', which lands in cell (1,1).
  testing_support::WriteBytes(File("a.ans"), {'Q'});
  auto node = testing_support::HoldFile(File("MAP.DAT"), common::ReadDenyNone);
  ASSERT_EQ(node->openResult(), 0);
  // The hold is released 2000 ms later by the test's clock. The import must sleep on that clock
  // until then rather than fail.
  testing_support::ReleaseLater release(clock, *node, 2000);
  int code = -1;
  Run([&] { return world::ImportAnsiCommand(dir.path(), 1, File("a.ans")); }, code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(release.acknowledged());
  EXPECT_GE(clock.SleptMs(), 2000);
  const auto after = testing_support::ReadBytes(File("MAP.DAT"));
  // The write still happens once the hold ends.
  EXPECT_EQ(after[MapScreen::CellOffset(1, 1) + MapScreen::kCellGlyph], 'Q');
}

}  // namespace
