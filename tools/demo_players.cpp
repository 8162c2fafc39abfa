/*
 * Builds the demo TRADER.DAT, UPDATE.TMP and VARLIST.DAT. Each sample becomes one player record,
 * and the records are appended back to back in list order, so player n's bytes start at (n - 1)
 * times the record size. Every file is written only when missing, and the && chain stops at the
 * first file that fails.
 */
#include <string>
#include <vector>

#include "demo_data.h"
#include "players/player_file.h"

namespace demo {
namespace {

struct Sample {
  const char* handle;
  const char* bbsName;
  int32_t gold, bank, experience, lastDay;
  int16_t map, x, y;
  int16_t sex, dead, deleted, busy;
  uint8_t onNow, battling;
  std::vector<std::pair<int, int16_t>> items;  // item number, amount
  std::vector<std::pair<int, uint8_t>> bytes;  // byte variable, value
  std::vector<std::pair<int, int32_t>> longs;  // long variable, value
};

}  // namespace

bool MakePlayers(const std::filesystem::path& directory) {
  // Samples are filled by position in the struct's field order: Quill has gold 0, bank 45,
  // experience 90, last day 3, map 2 at (5, 5), sex 2, dead 1, deleted 1, busy 0, and is neither
  // on now nor battling.
  const Sample samples[] = {
      {"Marrow the Bold",
       "Dana Whitcombe",
       2340,
       10000,
       4520,
       14,
       1,
       12,
       7,
       1,
       0,
       0,
       0,
       1,
       0,
       {{1, 1}, {4, 1}, {5, 3}},
       {{5, 12}, {7, 2}},
       {{12, 350}, {3, 18250}}},
      {"`4Thistle",
       "Pat Orrin",
       85,
       0,
       610,
       15,
       1,
       40,
       11,
       0,
       0,
       0,
       1,
       1,
       1,
       {{6, 2}, {2, 1}},
       {{5, 1}},
       {{3, 2200}}},
      {"Quill", "Jo Ferris", 0, 45, 90, 3, 2, 5, 5, 2, 1, 1, 0, 0, 0, {}, {}, {}},
      {"Old Hemlock",
       "Sam Kettering",
       17,
       120,
       1999,
       12,
       1,
       70,
       18,
       1,
       0,
       0,
       0,
       0,
       0,
       {{3, 1}},
       {{7, 9}},
       {{12, 40}}},
  };
  std::vector<uint8_t> trader;
  for (const Sample& s : samples) {
    players::PlayerRecord p;
    p.setHandle(s.handle);
    p.setBbsName(s.bbsName);
    p.setGoldInHand(s.gold);
    p.setBankGold(s.bank);
    p.setExperience(s.experience);
    p.setLastPlayedDay(s.lastDay);
    p.setMapNumber(s.map);
    p.setPlayerX(s.x);
    p.setPlayerY(s.y);
    p.setSex(s.sex);
    p.setIsDead(s.dead);
    p.setIsDeleted(s.deleted);
    p.setIsBusy(s.busy);
    p.setIsOnNow(s.onNow);
    p.setIsBattling(s.battling);
    // Only the listed item slots and variables are set; each pair is a slot number and its value,
    // so {5, 3} gives item 5 a count of 3.
    for (auto [k, amount] : s.items) p.setItemCount(k, amount);
    for (auto [j, value] : s.bytes) p.setByteVar(j, value);
    for (auto [j, value] : s.longs) p.setLongVar(j, value);
    trader.insert(trader.end(), p.bytes.begin(), p.bytes.end());
  }
  // The two players on line, where they stand: one 7-byte record per account.
  const uint8_t update[] = {12, 7, 0, 0, 0, 0, 0, 40, 11, 0, 0, 0, 0, 0};
  // Each line ends in CR LF.
  const std::string varlist =
      "`t05 Times the ferry was taken\r\n"
      "`t07 Gulls fed\r\n"
      "`p03 Steps walked\r\n"
      "`p12 Tolls paid at the bridge\r\n";
  return WriteIfMissing(directory / "TRADER.DAT", trader.data(), trader.size()) &&
         WriteIfMissing(directory / "UPDATE.TMP", update, sizeof update) &&
         WriteIfMissing(directory / "VARLIST.DAT", reinterpret_cast<const uint8_t*>(varlist.data()),
                        varlist.size());
}

}  // namespace demo
