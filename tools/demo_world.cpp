// The demo world: the Reedwater Isles, twelve painted screens on a patch of
// the grid, some shown to the players and some kept hidden, with hot spots
// that ferry a player over the water or run a reference, and each screen's
// chance of a random encounter.
#include <cmath>
#include <string>
#include <vector>

#include "demo_data.h"
#include "world/map_file.h"
#include "world/world_file.h"

namespace demo {
namespace {

using world::MapScreen;

// One cell's look and kind: two colours, the character drawn and the terrain code. Path, sand,
// door and plank share Grass terrain and reeds share Water, so they differ only in look.
struct Brush {
  int8_t foreground;
  int8_t background;
  uint8_t glyph;
  uint8_t terrain;
};
constexpr Brush kGrass{14, 2, 32, world::Grass};
constexpr Brush kRocky{8, 2, 239, world::Rocky};
constexpr Brush kForest{10, 2, 6, world::Forest};
constexpr Brush kWater{9, 1, 219, world::Water};
constexpr Brush kOcean{11, 1, 247, world::Ocean};
constexpr Brush kPath{6, 2, 176, world::Grass};
constexpr Brush kSand{6, 6, 177, world::Grass};
constexpr Brush kWall{12, 4, 219, world::Unpassable};
constexpr Brush kRoof{4, 0, 178, world::Unpassable};
constexpr Brush kDoor{14, 0, 239, world::Grass};
constexpr Brush kPlank{6, 0, 205, world::Grass};
constexpr Brush kReeds{2, 1, 244, world::Water};

// A repeatable scatter: true for about one cell in every n.
bool Scatter(int x, int y, int seed, int n) {
  // Each coordinate and the seed is multiplied by its own odd constant and the products are XORed
  // (multiplication binds tighter than ^). A shift, a multiply and another shift then spread the
  // bits. Unsigned arithmetic wraps, so the result depends only on the inputs. n is a divisor and
  // must be nonzero.
  unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u ^
               static_cast<unsigned>(seed) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h % static_cast<unsigned>(n) == 0;
}

class Painter {
 public:
  // Zeroes every byte first, so the hot spots, encounter fields and no-fighting byte start empty,
  // then covers all 80 by 20 cells with grass. Later calls paint over earlier ones, so the order
  // of calls decides the picture.
  explicit Painter(const std::string& name) {
    screen_.bytes.fill(0);
    screen_.setScreenName(name);
    Fill(1, 1, 80, 20, kGrass);
  }
  void Put(int x, int y, const Brush& b) {
    // Cells off the 80 by 20 screen are dropped without a word, which lets Pool, River and
    // Scattered reach past the edges.
    if (x < 1 || x > 80 || y < 1 || y > 20) return;
    screen_.setCellForeground(x, y, b.foreground);
    screen_.setCellBackground(x, y, b.background);
    screen_.setCellGlyph(x, y, b.glyph);
    screen_.setCellTerrain(x, y, b.terrain);
  }
  void Fill(int x1, int y1, int x2, int y2, const Brush& b) {
    // Both corners are inclusive: Fill(1, 10, 80, 11) paints two full rows.
    for (int x = x1; x <= x2; ++x)
      for (int y = y1; y <= y2; ++y) Put(x, y, b);
  }
  void Scattered(int x1, int y1, int x2, int y2, const Brush& b, int seed, int n) {
    for (int x = x1; x <= x2; ++x)
      for (int y = y1; y <= y2; ++y)
        if (Scatter(x, y, seed, n)) Put(x, y, b);
  }
  // An ellipse around (cx, cy); cells are about twice as tall as wide.
  void Pool(int cx, int cy, int rx, int ry, const Brush& b) {
    for (int x = cx - rx; x <= cx + rx; ++x)
      for (int y = cy - ry; y <= cy + ry; ++y) {
        // For Pool(40, 10, 4, 2), cell (42, 11) gives 0.25 + 0.25, which is within 1, so it is
        // painted; (44, 11) gives 1 + 0.25 and is not.
        const double dx = static_cast<double>(x - cx) / rx;
        const double dy = static_cast<double>(y - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) Put(x, y, b);
      }
  }
  // A river winding down from the top to the bottom around column x.
  void River(int x, int width, int seed) {
    for (int y = 1; y <= 20; ++y) {
      // The cast truncates 3*sin to between -3 and 3, so River(30, 4, 0) paints columns 27 to 36
      // at most; seed shifts where the bends fall.
      const int at = x + static_cast<int>(3 * std::sin((y + seed) / 3.0));
      Fill(at, y, at + width - 1, y, kWater);
    }
  }
  void House(int x, int y, int width) {
    // The roof is on row y, the walls on the two rows below, and the door on the lower wall at x +
    // width/2. House(10, 3, 9) puts its door at (14, 5), the cell the smithy reference uses.
    Fill(x, y, x + width - 1, y, kRoof);
    Fill(x, y + 1, x + width - 1, y + 2, kWall);
    Put(x + width / 2, y + 2, kDoor);
  }
  // Letters on a sign, light on black, not to be walked on.
  void Sign(int x, int y, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
      Put(x + static_cast<int>(i), y, {15, 0, static_cast<uint8_t>(text[i]), world::Unpassable});
  }
  // slot picks one of the screen's hot spots; x and y are narrowed to int8_t, which holds the 1 to
  // 80 and 1 to 20 screen range.
  void Warp(int slot, int x, int y, int16_t map, int8_t toX, int8_t toY) {
    world::HotSpot h(screen_, slot);
    h.setX(static_cast<int8_t>(x));
    h.setY(static_cast<int8_t>(y));
    h.setWarpMap(map);
    h.setWarpX(toX);
    h.setWarpY(toY);
  }
  void Reference(int slot, int x, int y, const std::string& file, const std::string& name) {
    world::HotSpot h(screen_, slot);
    h.setX(static_cast<int8_t>(x));
    h.setY(static_cast<int8_t>(y));
    h.setRefFile(file);
    h.setRefName(name);
  }
  void Encounters(const std::string& file, const std::string& name, int32_t oneIn) {
    screen_.setRandomRefFile(file);
    screen_.setRandomRefName(name);
    screen_.setRandomChance(oneIn);
  }
  void NoFighting() { screen_.setNoFighting(true); }
  const MapScreen& screen() const { return screen_; }

 private:
  MapScreen screen_;
};

// Record numbers of the screens in MAP.DAT.
enum Record : int16_t {
  // Numbers start at 1 and follow the order in which Screens() pushes its painters, so vector
  // index i is record i + 1. Reordering either side sends warps and placements to the wrong
  // screen.
  kTollgate = 1,
  kMillrace,
  kBrambleEdge,
  kDeepBramble,
  kHeronLake,
  kSaltgrass,
  kFerryLanding,
  kGullIsland,
  kFlintback,
  kQuarry,
  kShepherds,
  kLanternmoss,
};

std::vector<MapScreen> Screens() {
  std::vector<MapScreen> screens;

  Painter tollgate("Tollgate Crossing");
  tollgate.Fill(1, 10, 80, 11, kPath);
  tollgate.Fill(39, 1, 41, 20, kPath);
  tollgate.House(10, 3, 9);
  tollgate.House(55, 3, 12);
  tollgate.House(12, 14, 7);
  tollgate.House(58, 14, 10);
  tollgate.Sign(44, 8, "TOLL 2 COPPER");
  tollgate.Reference(1, 61, 5, "TOLLGATE.REF", "INN");
  tollgate.Reference(2, 14, 5, "TOLLGATE.REF", "SMITHY");
  tollgate.Encounters("TOLLGATE.REF", "PEDLAR", 40);
  tollgate.NoFighting();
  screens.push_back(tollgate.screen());

  Painter millrace("Millrace Meadow");
  millrace.River(30, 4, 0);
  millrace.Fill(1, 10, 80, 11, kPath);
  millrace.House(45, 6, 8);
  millrace.Fill(34, 7, 36, 9, kPlank);
  millrace.Scattered(50, 13, 80, 20, kForest, 2, 5);
  millrace.Reference(1, 49, 8, "MEADOW.REF", "MILLER");
  millrace.Encounters("WILDS.REF", "FOXES", 25);
  screens.push_back(millrace.screen());

  Painter brambleEdge("Bramblewood Edge");
  brambleEdge.Scattered(1, 1, 80, 20, kForest, 3, 3);
  brambleEdge.Fill(30, 1, 80, 8, kForest);
  brambleEdge.Fill(1, 14, 80, 14, kPath);
  brambleEdge.Encounters("WILDS.REF", "WOLVES", 15);
  screens.push_back(brambleEdge.screen());

  Painter deepBramble("Deep Bramblewood");
  deepBramble.Fill(1, 1, 80, 20, kForest);
  deepBramble.Pool(40, 10, 10, 4, kGrass);
  deepBramble.Fill(1, 10, 30, 10, kPath);
  // This is painted after the pool, so the centre cell keeps its toadstool look. The path ends at
  // column 30, which meets the clearing's left edge.
  deepBramble.Put(40, 10, {13, 2, 15, world::Grass});  // a ring of toadstools
  deepBramble.Reference(1, 40, 10, "BRAMBLE.REF", "FAIRYRING");
  deepBramble.Encounters("WILDS.REF", "BOAR", 8);
  screens.push_back(deepBramble.screen());

  Painter heronLake("Heron Lake");
  heronLake.Pool(40, 10, 25, 7, kWater);
  heronLake.Pool(40, 10, 4, 2, kGrass);
  // The reeds go on after the island, so any cell the scatter picks, island or shore, becomes
  // reeds.
  heronLake.Scattered(15, 3, 65, 17, kReeds, 5, 9);
  heronLake.Reference(1, 40, 10, "LAKE.REF", "HERMIT");
  heronLake.Encounters("LAKE.REF", "HERONS", 30);
  screens.push_back(heronLake.screen());

  Painter saltgrass("Saltgrass Shore");
  saltgrass.Fill(1, 15, 80, 20, kOcean);
  saltgrass.Fill(1, 13, 80, 14, kSand);
  saltgrass.Scattered(1, 1, 80, 12, kRocky, 6, 11);
  saltgrass.Encounters("SHORE.REF", "CRABS", 20);
  screens.push_back(saltgrass.screen());

  Painter ferry("Ferry Landing");
  ferry.Fill(1, 15, 80, 20, kOcean);
  ferry.Fill(1, 13, 80, 14, kSand);
  ferry.Fill(40, 13, 41, 19, kPlank);
  ferry.House(30, 7, 7);
  ferry.Sign(44, 11, "FERRY TO GULL ISLAND");
  // This warp and Gull Island's lead to each other, and each arrives a few rows from the other's
  // warp cell: (40, 4) on Gull Island's jetty, and (40, 12) just above the landing's sand.
  ferry.Warp(1, 40, 19, kGullIsland, 40, 4);
  ferry.Reference(2, 33, 9, "SHORE.REF", "FERRYMAN");
  ferry.NoFighting();
  screens.push_back(ferry.screen());

  Painter gull("Gull Island");
  gull.Fill(1, 1, 80, 20, kOcean);
  gull.Pool(40, 11, 22, 6, kSand);
  gull.Pool(40, 11, 16, 4, kGrass);
  gull.Scattered(28, 9, 52, 13, kRocky, 8, 4);
  gull.Fill(40, 2, 41, 5, kPlank);
  gull.Warp(1, 40, 2, kFerryLanding, 40, 12);
  gull.Reference(2, 45, 11, "ISLAND.REF", "WRECK");
  gull.Encounters("ISLAND.REF", "GULLS", 5);
  screens.push_back(gull.screen());

  Painter flintback("Flintback Ridge");
  flintback.Fill(1, 1, 80, 7, kRocky);
  flintback.Scattered(1, 8, 80, 20, kRocky, 9, 3);
  flintback.Fill(60, 8, 61, 20, kPath);
  flintback.Encounters("HILLS.REF", "GOATS", 18);
  screens.push_back(flintback.screen());

  Painter quarry("Old Quarry");
  quarry.Fill(1, 1, 80, 20, kRocky);
  quarry.Pool(40, 11, 20, 6, {7, 0, 250, world::Grass});
  quarry.Fill(1, 11, 20, 11, kPath);
  quarry.Reference(1, 40, 11, "QUARRY.REF", "CAVEIN");
  quarry.Encounters("QUARRY.REF", "BATS", 6);
  screens.push_back(quarry.screen());

  Painter shepherds("Shepherd's Rise");
  shepherds.Scattered(1, 1, 80, 20, kRocky, 11, 14);
  shepherds.Scattered(1, 1, 80, 20, {15, 2, 4, world::Grass}, 12, 40);  // sheep
  shepherds.House(20, 4, 5);
  shepherds.Reference(1, 22, 6, "HILLS.REF", "SHEPHERD");
  screens.push_back(shepherds.screen());

  Painter fen("Lanternmoss Fen");
  fen.Scattered(1, 1, 80, 20, kWater, 13, 3);
  fen.Scattered(1, 1, 80, 20, kReeds, 14, 6);
  fen.Scattered(1, 1, 80, 20, kForest, 15, 9);
  fen.Fill(1, 10, 80, 10, kPlank);
  fen.Encounters("FEN.REF", "WISPS", 4);
  screens.push_back(fen.screen());

  return screens;
}

// A block on the world grid, given by column and row, with the MAP.DAT record shown there and
// whether players see it.
struct Placement {
  int column, row;
  int16_t record;
  bool visible;
};

// The isles lie near the middle of the grid; Gull Island out to sea.
constexpr Placement kPlacements[] = {
    {38, 9, kFlintback, true},     {39, 9, kShepherds, true},    {40, 9, kBrambleEdge, true},
    {41, 9, kDeepBramble, false},  {38, 10, kQuarry, false},     {39, 10, kTollgate, true},
    {40, 10, kMillrace, true},     {41, 10, kLanternmoss, true}, {38, 11, kSaltgrass, true},
    {39, 11, kFerryLanding, true}, {40, 11, kHeronLake, true},   {39, 14, kGullIsland, false},
};

}  // namespace

// Each placement's block gets its screen number and a visibility of 1 or 0, and MAP.DAT is the
// screens' bytes in Screens() order. The && skips MAP.DAT when writing WORLD.DAT fails. An
// existing WORLD.DAT counts as success, though, so a missing MAP.DAT is still made beside it.
bool MakeWorld(const std::filesystem::path& directory) {
  world::WorldRecord world;
  world.setWorldName("The Reedwater Isles");
  for (const Placement& p : kPlacements) {
    const int block = world::BlockNumber(p.column, p.row);
    world.setBlockMap(block, p.record);
    world.setBlockVisibility(block, p.visible ? 1 : 0);
  }
  std::vector<uint8_t> map;
  for (const MapScreen& s : Screens()) map.insert(map.end(), s.bytes.begin(), s.bytes.end());
  return WriteIfMissing(directory / "WORLD.DAT", world) &&
         WriteIfMissing(directory / "MAP.DAT", map.data(), map.size());
}

}  // namespace demo
