// libansilove's binary renderer takes exactly what a screen holds: pairs of
// glyph and PC attribute, row by row, at a given width. Atlases at a scale
// are drawn here, with the renderer's own font (its 256 glyphs drawn once
// and read back), and written row by row so that a whole world fits.
#include "world/picture.h"

#include <ansilove.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <type_traits>

#include "common/format.h"
#include "platform/shared_library.h"
#include "world/ansi_art.h"

namespace world {
namespace {

// The entry points of library, each taken by fill(entries, take) with
// take(entry, "symbol"); entries.problem says why they are not all there,
// naming the library as what.
template <typename Entries, typename Fill>
Entries TakeEntries(const platform::SharedLibrary& library, const std::string& what, Fill fill) {
  Entries entries;
  if (!library.IsOpen()) {
    entries.problem = what + " cannot be loaded: " + library.Error();
    return entries;
  }
  bool all = true;
  fill(entries, [&](auto& entry, const char* name) {
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(library.Symbol(name));
    all = all && entry != nullptr;
  });
  if (!all) entries.problem = what + " lacks what is needed";
  return entries;
}

// The renderer's entry points, from the library opened at the first picture.
struct Renderer {
  decltype(&ansilove_init) init = nullptr;
  decltype(&ansilove_binary) binary = nullptr;
  decltype(&ansilove_error) error = nullptr;
  decltype(&ansilove_clean) clean = nullptr;
  std::string problem;  // why there is none; empty when all are there
};

const Renderer& TheRenderer() {
  static const platform::SharedLibrary library("libansilove.so.1");
  static const Renderer renderer = TakeEntries<Renderer>(
      library, "the picture renderer (libansilove1)", [](Renderer& r, auto take) {
        take(r.init, "ansilove_init");
        take(r.binary, "ansilove_binary");
        take(r.error, "ansilove_error");
        take(r.clean, "ansilove_clean");
      });
  return renderer;
}

// libpng, opened as the renderer is: to read the renderer's font back and to
// write atlases row by row.
struct PngLibrary {
  decltype(&png_create_write_struct) createWrite = nullptr;
  decltype(&png_create_info_struct) createInfo = nullptr;
  decltype(&png_destroy_write_struct) destroyWrite = nullptr;
  decltype(&png_set_longjmp_fn) setLongjmp = nullptr;
  decltype(&png_set_write_fn) setWrite = nullptr;
  decltype(&png_get_io_ptr) ioPointer = nullptr;
  decltype(&png_set_IHDR) setHeader = nullptr;
  decltype(&png_write_info) writeInfo = nullptr;
  decltype(&png_write_row) writeRow = nullptr;
  decltype(&png_write_end) writeEnd = nullptr;
  decltype(&png_image_begin_read_from_memory) beginRead = nullptr;
  decltype(&png_image_finish_read) finishRead = nullptr;
  decltype(&png_image_free) freeImage = nullptr;
  std::string problem;
};

const PngLibrary& ThePngLibrary() {
  static const platform::SharedLibrary library("libpng16.so.16");
  static const PngLibrary png = TakeEntries<PngLibrary>(
      library, "the PNG library (libpng16-16)", [](PngLibrary& p, auto take) {
        take(p.createWrite, "png_create_write_struct");
        take(p.createInfo, "png_create_info_struct");
        take(p.destroyWrite, "png_destroy_write_struct");
        take(p.setLongjmp, "png_set_longjmp_fn");
        take(p.setWrite, "png_set_write_fn");
        take(p.ioPointer, "png_get_io_ptr");
        take(p.setHeader, "png_set_IHDR");
        take(p.writeInfo, "png_write_info");
        take(p.writeRow, "png_write_row");
        take(p.writeEnd, "png_write_end");
        take(p.beginRead, "png_image_begin_read_from_memory");
        take(p.finishRead, "png_image_finish_read");
        take(p.freeImage, "png_image_free");
      });
  return png;
}

}  // namespace

CellGrid GridOfScreen(const MapScreen& screen) {
  CellGrid grid;
  grid.columns = kScreenColumns;
  grid.rows = kScreenRows;
  grid.cells.assign(static_cast<size_t>(kScreenColumns * kScreenRows * 2), 0);
  PutScreen(grid, screen, 0, 0);
  return grid;
}

void PutScreen(CellGrid& grid, const MapScreen& screen, int column, int row) {
  for (int y = 1; y <= kScreenRows; ++y) {
    for (int x = 1; x <= kScreenColumns; ++x) {
      const uint8_t foreground = static_cast<uint8_t>(screen.cellForeground(x, y));
      const uint8_t background = static_cast<uint8_t>(screen.cellBackground(x, y));
      // Blink (foreground 16 or more) is left out: the renderer would show
      // it as a bright background, and a picture shows the cell as players
      // see it with blink off.
      const uint8_t attribute = static_cast<uint8_t>(((background & 7) << 4) | (foreground & 15));
      const size_t at = 2 * (static_cast<size_t>(row + y - 1) * static_cast<size_t>(grid.columns) +
                             static_cast<size_t>(column + x - 1));
      grid.cells[at] = screen.cellGlyph(x, y);
      grid.cells[at + 1] = attribute;
    }
  }
}

std::string PictureTooLarge(int64_t columns, int64_t rows) {
  const int64_t width = columns * kGlyphWidthPixels;
  const int64_t height = rows * kGlyphHeightPixels;
  if (columns >= 1 && rows >= 1 && columns <= INT16_MAX && width * height <= kMaxPicturePixels)
    return "";
  auto number = [](int64_t n) { return common::GroupedDecimalText(static_cast<int32_t>(n)); };
  return "the picture would be " + number(width) + " x " + number(height) +
         " pixels, more than the " + number(kMaxPicturePixels) + " pixels one picture may hold";
}

Picture RenderPng(const CellGrid& grid) {
  Picture picture;
  picture.error = PictureTooLarge(grid.columns, grid.rows);
  if (!picture.error.empty()) return picture;
  const Renderer& renderer = TheRenderer();
  if (!renderer.problem.empty()) {
    picture.error = renderer.problem;
    return picture;
  }
  ansilove_ctx ctx{};
  ansilove_options options{};
  if (renderer.init(&ctx, &options) != 0) {
    picture.error = "the picture could not be started";
    return picture;
  }
  options.font = ANSILOVE_FONT_CP437;
  options.bits = kGlyphWidthPixels;
  options.columns = static_cast<int16_t>(grid.columns);
  options.icecolors = false;
  // The renderer only reads the cells; they are lent to it, never mapped.
  ctx.buffer = const_cast<uint8_t*>(grid.cells.data());
  ctx.length = grid.cells.size();
  ctx.maplen = 0;
  const int failed = renderer.binary(&ctx, &options);
  if (failed == 0 && ctx.png.buffer && ctx.png.length > 0)
    picture.png.assign(ctx.png.buffer, ctx.png.buffer + ctx.png.length);
  else
    picture.error = std::string("the picture could not be drawn: ") + renderer.error(&ctx);
  ctx.buffer = nullptr;
  ctx.length = 0;
  renderer.clean(&ctx);
  return picture;
}

namespace {

// The renderer's 9 x 16 glyphs: bit 8 - x of rows[glyph][y] is pixel (x, y).
struct FontShapes {
  std::array<std::array<uint16_t, kGlyphHeightPixels>, 256> rows{};
};

// Draws the 256 glyphs white on black with the renderer and reads them back.
std::string LoadFontShapes(FontShapes& font) {
  CellGrid grid;
  grid.columns = 256;
  grid.rows = 1;
  for (int glyph = 0; glyph < 256; ++glyph) {
    grid.cells.push_back(static_cast<uint8_t>(glyph));
    grid.cells.push_back(0x0F);
  }
  const Picture picture = RenderPng(grid);
  if (!picture.error.empty()) return picture.error;
  const PngLibrary& png = ThePngLibrary();
  if (!png.problem.empty()) return png.problem;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png.beginRead(&image, picture.png.data(), picture.png.size()))
    return std::string("the font could not be read: ") + image.message;
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (image.width != 256 * kGlyphWidthPixels || image.height != kGlyphHeightPixels ||
      !png.finishRead(&image, nullptr, pixels.data(), 0, nullptr)) {
    png.freeImage(&image);
    return "the font could not be read";
  }
  for (int glyph = 0; glyph < 256; ++glyph)
    for (int y = 0; y < kGlyphHeightPixels; ++y) {
      uint16_t bits = 0;
      for (int x = 0; x < kGlyphWidthPixels; ++x) {
        const size_t at = static_cast<size_t>(y) * image.width +
                          static_cast<size_t>(glyph * kGlyphWidthPixels + x);
        if (pixels[at] >= 128) bits = static_cast<uint16_t>(bits | (1u << (8 - x)));
      }
      font.rows[static_cast<size_t>(glyph)][static_cast<size_t>(y)] = bits;
    }
  return "";
}

const FontShapes* TheFont(std::string& error) {
  static FontShapes font;
  static const std::string problem = LoadFontShapes(font);
  error = problem;
  return problem.empty() ? &font : nullptr;
}

bool Lit(const FontShapes& font, uint8_t glyph, int x, int y) {
  return (font.rows[glyph][static_cast<size_t>(y)] >> (8 - x)) & 1;
}

// A PNG written row by row into memory. libpng reports failures by a long
// jump, so no function here holds anything that needs a destructor.
class PngWriter {
 public:
  // The library is loaded (its problem empty).
  explicit PngWriter(const PngLibrary& library) : lib_(library) {
    png_ = lib_.createWrite(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png_) info_ = lib_.createInfo(png_);
  }
  ~PngWriter() {
    if (png_) lib_.destroyWrite(&png_, info_ ? &info_ : nullptr);
  }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  bool Start(uint32_t width, uint32_t height) {
    if (!png_ || !info_) return false;
    if (setjmp(JumpBuffer())) return false;
    lib_.setWrite(png_, this, &PngWriter::Append, nullptr);
    lib_.setHeader(png_, info_, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                   PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    lib_.writeInfo(png_, info_);
    return true;
  }
  bool Row(const uint8_t* rgb) {
    if (setjmp(JumpBuffer())) return false;
    lib_.writeRow(png_, rgb);
    return true;
  }
  bool Finish() {
    if (setjmp(JumpBuffer())) return false;
    lib_.writeEnd(png_, nullptr);
    return true;
  }
  std::vector<uint8_t> bytes;

 private:
  // What png_jmpbuf() gives, through the library opened here.
  std::jmp_buf& JumpBuffer() { return *lib_.setLongjmp(png_, std::longjmp, sizeof(std::jmp_buf)); }
  static void Append(png_structp png, png_bytep data, size_t length) {
    auto* self = static_cast<PngWriter*>(ThePngLibrary().ioPointer(png));
    self->bytes.insert(self->bytes.end(), data, data + length);
  }
  const PngLibrary& lib_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// A block whose record lies past MAP.DAT's end: a frame and both diagonals
// of full blocks in light red, so that it shows at every scale.
const MapScreen& CrossedBox() {
  static const MapScreen box = [] {
    MapScreen s;
    for (int y = 1; y <= kScreenRows; ++y)
      for (int x = 1; x <= kScreenColumns; ++x) {
        const int diagonal = 1 + (x - 1) * (kScreenRows - 1) / (kScreenColumns - 1);
        const bool on = x == 1 || y == 1 || x == kScreenColumns || y == kScreenRows ||
                        y == diagonal || y == kScreenRows + 1 - diagonal;
        s.setCellGlyph(x, y, on ? 219 : ' ');
        s.setCellForeground(x, y, 12);
        s.setCellBackground(x, y, 0);
      }
    return s;
  }();
  return box;
}

const MapScreen* ScreenOf(const AtlasBlock& block) {
  switch (block.kind) {
    case AtlasBlock::Kind::Screen:
      return block.screen;
    case AtlasBlock::Kind::Missing:
      return &CrossedBox();
    case AtlasBlock::Kind::Empty:
      break;
  }
  return nullptr;
}

// The glyph-by-glyph atlas of the renderer itself, in one piece.
Picture RenderCellAtlas(int blockColumns, int blockRows, const AtlasRowSource& source) {
  Picture picture;
  CellGrid grid;
  grid.columns = blockColumns * kScreenColumns;
  grid.rows = blockRows * kScreenRows;
  grid.cells.assign(static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows) * 2, 0);
  std::vector<AtlasBlock> blocks;
  for (int row = 0; row < blockRows; ++row) {
    blocks.assign(static_cast<size_t>(blockColumns), AtlasBlock{});
    picture.error = source(row, blocks);
    if (!picture.error.empty()) return picture;
    for (int column = 0; column < blockColumns; ++column)
      if (const MapScreen* screen = ScreenOf(blocks[static_cast<size_t>(column)]))
        PutScreen(grid, *screen, column * kScreenColumns, row * kScreenRows);
  }
  return RenderPng(grid);
}

}  // namespace

Picture RenderAtlas(int blockColumns, int blockRows, const AtlasStyle& style,
                    const AtlasRowSource& source) {
  Picture picture;
  if (blockColumns < 1 || blockRows < 1 || style.scale < 0 || style.scale > kMaxAtlasScale) {
    picture.error = "no atlas of that size";
    return picture;
  }
  if (style.scale == 0) {
    picture.error =
        PictureTooLarge(int64_t{blockColumns} * kScreenColumns, int64_t{blockRows} * kScreenRows);
    if (!picture.error.empty()) return picture;
    if (!style.labels) return RenderCellAtlas(blockColumns, blockRows, source);
  }
  const FontShapes* font = TheFont(picture.error);
  if (!font) return picture;
  const PngLibrary& library = ThePngLibrary();

  // Each cell is cellWidth x cellHeight pixels; a pixel of it takes the
  // share of its part of the glyph that is lit (0-255), for every glyph.
  const int cellWidth = style.scale == 0 ? kGlyphWidthPixels : style.scale;
  const int cellHeight = style.scale == 0 ? kGlyphHeightPixels : style.scale;
  const size_t perGlyph = static_cast<size_t>(cellWidth * cellHeight);
  std::vector<uint8_t> coverage(256 * perGlyph);
  for (int glyph = 0; glyph < 256; ++glyph)
    for (int j = 0; j < cellHeight; ++j)
      for (int i = 0; i < cellWidth; ++i) {
        const int x0 = i * kGlyphWidthPixels / cellWidth;
        const int x1 = (i + 1) * kGlyphWidthPixels / cellWidth;
        const int y0 = j * kGlyphHeightPixels / cellHeight;
        const int y1 = (j + 1) * kGlyphHeightPixels / cellHeight;
        int lit = 0;
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) lit += Lit(*font, static_cast<uint8_t>(glyph), x, y);
        coverage[static_cast<size_t>(glyph) * perGlyph + static_cast<size_t>(j * cellWidth + i)] =
            static_cast<uint8_t>(lit * 255 / ((x1 - x0) * (y1 - y0)));
      }

  const int blockWidth = kScreenColumns * cellWidth;
  const int blockHeight = kScreenRows * cellHeight;
  const size_t width = static_cast<size_t>(blockColumns) * static_cast<size_t>(blockWidth);
  PngWriter png(library);
  if (!png.Start(static_cast<uint32_t>(width), static_cast<uint32_t>(blockRows * blockHeight))) {
    picture.error = "the picture could not be started";
    return picture;
  }
  constexpr Rgb kGrid{128, 128, 128};
  constexpr Rgb kLabel{255, 255, 255};
  std::vector<uint8_t> line(width * 3);
  std::vector<AtlasBlock> blocks;
  std::vector<std::string> labels(static_cast<size_t>(blockColumns));
  auto put = [&line](size_t x, Rgb colour) {
    line[3 * x] = colour.r;
    line[3 * x + 1] = colour.g;
    line[3 * x + 2] = colour.b;
  };
  for (int row = 0; row < blockRows; ++row) {
    blocks.assign(static_cast<size_t>(blockColumns), AtlasBlock{});
    picture.error = source(row, blocks);
    if (!picture.error.empty()) return picture;
    for (int column = 0; column < blockColumns; ++column) {
      const AtlasBlock& block = blocks[static_cast<size_t>(column)];
      std::string& label = labels[static_cast<size_t>(column)];
      label.clear();
      if (style.labels && block.kind != AtlasBlock::Kind::Empty) {
        label = common::DecimalText(block.number);
        if (block.kind == AtlasBlock::Kind::Screen) label += " " + block.screen->screenName();
      }
    }
    for (int py = 0; py < blockHeight; ++py) {
      const int y = py / cellHeight + 1;
      const int j = py % cellHeight;
      for (int column = 0; column < blockColumns; ++column) {
        const size_t left = static_cast<size_t>(column) * static_cast<size_t>(blockWidth);
        const MapScreen* screen = ScreenOf(blocks[static_cast<size_t>(column)]);
        for (int x = 1; x <= kScreenColumns; ++x) {
          const size_t cellLeft = left + static_cast<size_t>((x - 1) * cellWidth);
          if (!screen) {
            for (int i = 0; i < cellWidth; ++i) put(cellLeft + static_cast<size_t>(i), Rgb{});
            continue;
          }
          // Blink is off in a picture: the foreground as it is, on its background.
          const Rgb fore = PcColourRgb(static_cast<uint8_t>(screen->cellForeground(x, y)) & 15);
          const Rgb back = PcColourRgb(static_cast<uint8_t>(screen->cellBackground(x, y)) & 7);
          const uint8_t* share =
              &coverage[screen->cellGlyph(x, y) * perGlyph + static_cast<size_t>(j * cellWidth)];
          for (int i = 0; i < cellWidth; ++i) {
            const int a = share[i];
            auto mix = [a](uint8_t f, uint8_t b) {
              return static_cast<uint8_t>((f * a + b * (255 - a) + 127) / 255);
            };
            put(cellLeft + static_cast<size_t>(i),
                Rgb{mix(fore.r, back.r), mix(fore.g, back.g), mix(fore.b, back.b)});
          }
        }
        if (!style.labels) continue;
        // The grid along each block's top and left edges, the label below
        // the top edge in white on black, cut at the block's right edge.
        if (py == 0) {
          for (int i = 0; i < blockWidth; ++i) put(left + static_cast<size_t>(i), kGrid);
          continue;
        }
        put(left, kGrid);
        const std::string& label = labels[static_cast<size_t>(column)];
        const int ly = py - 1;
        if (label.empty() || ly >= kGlyphHeightPixels) continue;
        for (size_t k = 0; k < label.size(); ++k) {
          for (int gx = 0; gx < kGlyphWidthPixels; ++gx) {
            const int px = 1 + static_cast<int>(k) * kGlyphWidthPixels + gx;
            if (px >= blockWidth) break;
            const bool lit = Lit(*font, static_cast<uint8_t>(label[k]), gx, ly);
            put(left + static_cast<size_t>(px), lit ? kLabel : Rgb{});
          }
        }
      }
      if (!png.Row(line.data())) {
        picture.error = "the picture could not be written";
        return picture;
      }
    }
  }
  if (!png.Finish()) {
    picture.error = "the picture could not be written";
    return picture;
  }
  picture.png = std::move(png.bytes);
  return picture;
}

}  // namespace world
