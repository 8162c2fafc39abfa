#pragma once
// MAP.DAT: the game's screens, one 11451-byte record each, numbered from 1.
// A screen is its name, 80 x 20 cells stored column by column, ten hot
// spots and its general information. The configurator holds one screen at a
// time and reads or writes single records, never the whole file.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/record.h"
#include "common/record_fields.h"

namespace world {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 20;
constexpr int kHotSpotCount = 10;
constexpr size_t kMapScreenSize = 11451;
constexpr size_t kCellSize = 6;
constexpr size_t kHotSpotSize = 132;
// MapRecordCount at start-up: not the real count of the file.
constexpr int16_t kStartMapRecordCount = 1601;

// Terrain of a cell, as the game reads it.
enum Terrain : uint8_t {
  Unpassable = 0,
  Grass = 1,
  Rocky = 2,
  Water = 3,
  Ocean = 4,
  Forest = 5,
};

struct MapScreen : common::RecordBytes<kMapScreenSize> {
  static constexpr size_t kScreenName = 0;  // PString of at most 30
  static constexpr size_t kScreenNameCapacity = 30;
  static constexpr size_t kCells = 31;             // 1600 cells of 6 bytes, column-major
  static constexpr size_t kHotSpots = 9631;        // 10 hot spots of 132 bytes
  static constexpr size_t kRandomChance = 10951;   // signed 32-bit
  static constexpr size_t kRandomRefFile = 10955;  // PString of at most 12
  static constexpr size_t kRandomRefName = 10968;  // PString of at most 12
  static constexpr size_t kRefCapacity = 12;
  static constexpr size_t kNoFighting = 10981;  // byte
  static constexpr size_t kReserved = 10982;    // 469 bytes, carried through

  // Within a cell.
  static constexpr size_t kCellForeground = 0;  // signed 8-bit, 16-31 blinking
  static constexpr size_t kCellBackground = 1;  // signed 8-bit
  static constexpr size_t kCellGlyph = 2;       // byte, code page 437
  static constexpr size_t kCellTerrain = 5;     // byte; 3..4 reserved
  // Within a hot spot.
  static constexpr size_t kHotWarpMap = 0;  // signed 16-bit
  static constexpr size_t kHotX = 2;        // signed 8-bit
  static constexpr size_t kHotY = 3;
  static constexpr size_t kHotWarpX = 4;
  static constexpr size_t kHotWarpY = 5;
  static constexpr size_t kHotRefName = 6;   // PString of at most 12
  static constexpr size_t kHotRefFile = 19;  // PString of at most 12
  // 32..131 reserved.

  // Cell (x, y): column x 1..80, row y 1..20; the 20 cells of a column lie together.
  static constexpr size_t CellOffset(int x, int y) {
    return kCells + 120 * static_cast<size_t>(x - 1) + kCellSize * static_cast<size_t>(y - 1);
  }
  // Hot spot slot 1..10.
  static constexpr size_t HotSpotOffset(int slot) {
    return kHotSpots + kHotSpotSize * static_cast<size_t>(slot - 1);
  }

  std::string screenName() const { return PString(kScreenName, kScreenNameCapacity); }
  void setScreenName(std::string_view name) { SetPString(kScreenName, kScreenNameCapacity, name); }

  int8_t cellForeground(int x, int y) const {
    return static_cast<int8_t>(U8(CellOffset(x, y) + kCellForeground));
  }
  void setCellForeground(int x, int y, int8_t colour) {
    SetU8(CellOffset(x, y) + kCellForeground, static_cast<uint8_t>(colour));
  }
  int8_t cellBackground(int x, int y) const {
    return static_cast<int8_t>(U8(CellOffset(x, y) + kCellBackground));
  }
  void setCellBackground(int x, int y, int8_t colour) {
    SetU8(CellOffset(x, y) + kCellBackground, static_cast<uint8_t>(colour));
  }
  uint8_t cellGlyph(int x, int y) const { return U8(CellOffset(x, y) + kCellGlyph); }
  void setCellGlyph(int x, int y, uint8_t glyph) { SetU8(CellOffset(x, y) + kCellGlyph, glyph); }
  uint8_t cellTerrain(int x, int y) const { return U8(CellOffset(x, y) + kCellTerrain); }
  void setCellTerrain(int x, int y, uint8_t terrain) {
    SetU8(CellOffset(x, y) + kCellTerrain, terrain);
  }

  int32_t randomChance() const { return I32(kRandomChance); }
  void setRandomChance(int32_t chance) { SetI32(kRandomChance, chance); }
  std::string randomRefFile() const { return PString(kRandomRefFile, kRefCapacity); }
  void setRandomRefFile(std::string_view file) { SetPString(kRandomRefFile, kRefCapacity, file); }
  std::string randomRefName() const { return PString(kRandomRefName, kRefCapacity); }
  void setRandomRefName(std::string_view name) { SetPString(kRandomRefName, kRefCapacity, name); }
  // The byte as stored (0: players may fight here); any non-zero value forbids fighting.
  uint8_t noFightingByte() const { return U8(kNoFighting); }
  bool noFighting() const { return Flag(kNoFighting); }
  void setNoFighting(bool value) { SetFlag(kNoFighting, value); }
  void setNoFightingByte(uint8_t value) { SetU8(kNoFighting, value); }

  // Hot spot slot 1..10, by field.
  int16_t hotSpotWarpMap(int slot) const { return I16(HotSpotOffset(slot) + kHotWarpMap); }
  void setHotSpotWarpMap(int slot, int16_t map) { SetI16(HotSpotOffset(slot) + kHotWarpMap, map); }
  int8_t hotSpotX(int slot) const { return S8(HotSpotOffset(slot) + kHotX); }
  void setHotSpotX(int slot, int8_t x) { SetS8(HotSpotOffset(slot) + kHotX, x); }
  int8_t hotSpotY(int slot) const { return S8(HotSpotOffset(slot) + kHotY); }
  void setHotSpotY(int slot, int8_t y) { SetS8(HotSpotOffset(slot) + kHotY, y); }
  int8_t hotSpotWarpX(int slot) const { return S8(HotSpotOffset(slot) + kHotWarpX); }
  void setHotSpotWarpX(int slot, int8_t x) { SetS8(HotSpotOffset(slot) + kHotWarpX, x); }
  int8_t hotSpotWarpY(int slot) const { return S8(HotSpotOffset(slot) + kHotWarpY); }
  void setHotSpotWarpY(int slot, int8_t y) { SetS8(HotSpotOffset(slot) + kHotWarpY, y); }
  std::string hotSpotRefName(int slot) const {
    return PString(HotSpotOffset(slot) + kHotRefName, kRefCapacity);
  }
  void setHotSpotRefName(int slot, std::string_view name) {
    SetPString(HotSpotOffset(slot) + kHotRefName, kRefCapacity, name);
  }
  std::string hotSpotRefFile(int slot) const {
    return PString(HotSpotOffset(slot) + kHotRefFile, kRefCapacity);
  }
  void setHotSpotRefFile(int slot, std::string_view file) {
    SetPString(HotSpotOffset(slot) + kHotRefFile, kRefCapacity, file);
  }
  // A slot whose x and y are both 0 is free.
  bool hotSpotIsFree(int slot) const { return hotSpotX(slot) == 0 && hotSpotY(slot) == 0; }

 private:
  int8_t S8(size_t offset) const { return static_cast<int8_t>(U8(offset)); }
  void SetS8(size_t offset, int8_t value) { SetU8(offset, static_cast<uint8_t>(value)); }
};
static_assert(sizeof(MapScreen::bytes) == 11451);
static_assert(MapScreen::CellOffset(80, 20) == 9625);
static_assert(MapScreen::CellOffset(80, 20) + kCellSize == MapScreen::kHotSpots);
static_assert(MapScreen::HotSpotOffset(10) == 10819);
static_assert(MapScreen::HotSpotOffset(11) == MapScreen::kRandomChance);
static_assert(MapScreen::kReserved + 469 == kMapScreenSize);

// The fields of a screen around its cells and hot spots, in file order (the
// hot spots lie between the name and the general information).
inline constexpr common::RecordField kMapScreenFields[] = {
    {"screenName", common::FieldType::Text, MapScreen::kScreenName, MapScreen::kScreenNameCapacity},
    {"randomChance", common::FieldType::Int32, MapScreen::kRandomChance},
    {"randomRefFile", common::FieldType::Text, MapScreen::kRandomRefFile, MapScreen::kRefCapacity},
    {"randomRefName", common::FieldType::Text, MapScreen::kRandomRefName, MapScreen::kRefCapacity},
    {"noFighting", common::FieldType::Flag, MapScreen::kNoFighting},
    {"reserved10982", common::FieldType::Bytes, MapScreen::kReserved, 469},
};
// The fields of a hot spot, from the start of its slot (MapScreen::HotSpotOffset).
inline constexpr common::RecordField kHotSpotFields[] = {
    {"warpMap", common::FieldType::Int16, MapScreen::kHotWarpMap},
    {"x", common::FieldType::Int8, MapScreen::kHotX},
    {"y", common::FieldType::Int8, MapScreen::kHotY},
    {"warpX", common::FieldType::Int8, MapScreen::kHotWarpX},
    {"warpY", common::FieldType::Int8, MapScreen::kHotWarpY},
    {"refName", common::FieldType::Text, MapScreen::kHotRefName, MapScreen::kRefCapacity},
    {"refFile", common::FieldType::Text, MapScreen::kHotRefFile, MapScreen::kRefCapacity},
    {"reserved32", common::FieldType::Bytes, 32, 100},
};

// One cell of a screen, read (and, on a non-const screen, written) in place.
template <typename Screen>
requires std::same_as<std::remove_const_t<Screen>, MapScreen>
class BasicMapCell {
 public:
  BasicMapCell(Screen& screen, int x, int y) : screen_(screen), x_(x), y_(y) {}
  int8_t foreground() const { return screen_.cellForeground(x_, y_); }
  int8_t background() const { return screen_.cellBackground(x_, y_); }
  uint8_t glyph() const { return screen_.cellGlyph(x_, y_); }
  uint8_t terrain() const { return screen_.cellTerrain(x_, y_); }
  void setForeground(int8_t c) requires(!std::is_const_v<Screen>) {
    screen_.setCellForeground(x_, y_, c);
  }
  void setBackground(int8_t c) requires(!std::is_const_v<Screen>) {
    screen_.setCellBackground(x_, y_, c);
  }
  void setGlyph(uint8_t g) requires(!std::is_const_v<Screen>) { screen_.setCellGlyph(x_, y_, g); }
  void setTerrain(uint8_t t) requires(!std::is_const_v<Screen>) {
    screen_.setCellTerrain(x_, y_, t);
  }

 private:
  Screen& screen_;
  int x_, y_;
};
using MapCell = BasicMapCell<MapScreen>;
using ConstMapCell = BasicMapCell<const MapScreen>;

// One hot spot slot (1..10) of a screen, read and written in place.
template <typename Screen>
requires std::same_as<std::remove_const_t<Screen>, MapScreen>
class BasicHotSpot {
 public:
  BasicHotSpot(Screen& screen, int slot) : screen_(screen), slot_(slot) {}
  int slot() const { return slot_; }
  int16_t warpMap() const { return screen_.hotSpotWarpMap(slot_); }
  int8_t x() const { return screen_.hotSpotX(slot_); }
  int8_t y() const { return screen_.hotSpotY(slot_); }
  int8_t warpX() const { return screen_.hotSpotWarpX(slot_); }
  int8_t warpY() const { return screen_.hotSpotWarpY(slot_); }
  std::string refName() const { return screen_.hotSpotRefName(slot_); }
  std::string refFile() const { return screen_.hotSpotRefFile(slot_); }
  bool isFree() const { return screen_.hotSpotIsFree(slot_); }
  void setWarpMap(int16_t v) requires(!std::is_const_v<Screen>) {
    screen_.setHotSpotWarpMap(slot_, v);
  }
  void setX(int8_t v) requires(!std::is_const_v<Screen>) { screen_.setHotSpotX(slot_, v); }
  void setY(int8_t v) requires(!std::is_const_v<Screen>) { screen_.setHotSpotY(slot_, v); }
  void setWarpX(int8_t v) requires(!std::is_const_v<Screen>) { screen_.setHotSpotWarpX(slot_, v); }
  void setWarpY(int8_t v) requires(!std::is_const_v<Screen>) { screen_.setHotSpotWarpY(slot_, v); }
  void setRefName(std::string_view v) requires(!std::is_const_v<Screen>) {
    screen_.setHotSpotRefName(slot_, v);
  }
  void setRefFile(std::string_view v) requires(!std::is_const_v<Screen>) {
    screen_.setHotSpotRefFile(slot_, v);
  }

 private:
  Screen& screen_;
  int slot_;
};
using HotSpot = BasicHotSpot<MapScreen>;
using ConstHotSpot = BasicHotSpot<const MapScreen>;

// The screen buffer held for the whole run: what was last created, loaded
// or imported, with the editors' changes.
MapScreen& TheMapScreen();

// The number of records MAP.DAT had after this run's last CreateScreen;
// kStartMapRecordCount until then. The world editor's Enter opens a block
// whose record is at most this number and gives any other block a new screen.
int16_t MapRecordCount();
// Start-up: MapRecordCount back to kStartMapRecordCount.
void InitMapState();

// Fills the buffer with a fresh screen for world block 1..1600 ("Screen "
// and the grouped block number, every cell a cyan light shade) and appends
// it to MAP.DAT, creating the file when there is none. Returns the new
// record's number, which MapRecordCount takes; 0 when the append failed (a
// write error, or the operator gave up on a file a node holds): that is
// reported in a window, MAP.DAT keeps what it held, and the program goes on.
int CreateScreen(int block);
// Reads record n (from 1) of MAP.DAT into the buffer; after 3 seconds of
// failures the error is shown and logged and the program stops.
void LoadScreen(int n);
// As LoadScreen, from the file named by game::ImportPath() (a name the
// operator typed): never stops. Returns 0, or the DOS code of what failed
// (100 for a record the file does not hold); the buffer is then unchanged.
int ImportScreen(int n);
// As LoadScreen for a display that only reads: 0, or the DOS code (100 for
// a record past the end of MAP.DAT) with the buffer unchanged.
int LoadScreenIfThere(int n);
// Writes the buffer as record n of MAP.DAT. A save that fails is reported
// in a window and never stops the program: the file keeps what it held and
// the buffer keeps the screen. False when not saved.
bool SaveScreen(int n);
// Appends the buffer to the file path (of MAP.DAT's format), creating it
// when there is none. A name the operator typed: a failure never stops, and
// a file that holds something but not one whole record (not a map file) is
// left as it is. MapRecordCount is left as it is.
struct ExportResult {
  int record = 0;    // the number of the record written
  int dosError = 0;  // what failed, when nothing was written
  bool notAMapFile = false;
};
ExportResult AppendScreenTo(const std::string& path);

}  // namespace world
