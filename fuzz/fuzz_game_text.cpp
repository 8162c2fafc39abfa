// The game as text, in memory. Random records go through dump and load: the
// document loads back onto the same game with no problem and no change, and
// onto a blank game of the same shape it gives the same document again.
// Random documents go through load: any problem is reported, never a crash,
// and a document that loads gives a game whose dump loads back unchanged.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "text/game_text.h"

namespace {

std::string DumpOf(const text::Game& game, unsigned parts = text::kAllParts) {
  std::string document;
  if (!text::DumpGame(game, parts, [&](std::string_view t) { document += t; }).empty()) abort();
  return document;
}

template <typename Record>
void Fill(Record& record, FuzzedDataProvider& input) {
  const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(Record::kSize);
  std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
}

text::Game RandomGame(FuzzedDataProvider& input, bool blank) {
  text::Game game;
  game.settings.emplace();
  game.items.emplace();
  game.world.emplace();
  game.hasPlayers = true;
  game.players.resize(input.ConsumeIntegralInRange<size_t>(0, 2));
  std::vector<world::MapScreen> screens(input.ConsumeIntegralInRange<size_t>(0, 2));
  for (int n = 0, count = input.ConsumeIntegralInRange<int>(0, 2); n < count; ++n) {
    text::NodeFile& node = game.nodes.emplace_back();
    node.number = static_cast<int16_t>(n * 7 - 3);
    for (std::string& line : node.lines) {
      line = input.ConsumeRandomLengthString(nodes::kNodeLineLength);
      // A line read from a node file holds no line end and no Ctrl-Z.
      std::erase_if(line, [](char c) { return c == '\r' || c == '\n' || c == 26; });
    }
  }
  if (!blank) {
    Fill(*game.settings, input);
    Fill(*game.items, input);
    Fill(*game.world, input);
    for (auto& player : game.players) Fill(player, input);
    for (auto& screen : screens) Fill(screen, input);
  }
  text::SetScreens(game, std::move(screens));
  return game;
}

// The game the plan makes of game.
text::Game Applied(const text::Game& game, const text::LoadPlan& plan) {
  text::Game after = game;
  if (plan.settings) after.settings = plan.settings->after;
  if (plan.items) after.items = plan.items->after;
  if (plan.world) after.world = plan.world->after;
  for (const auto& change : plan.players)
    after.players[static_cast<size_t>(change.number - 1)] = change.after;
  for (const auto& change : plan.nodes)
    for (auto& node : after.nodes)
      if (node.number == change.number) node.lines = change.after;
  std::vector<world::MapScreen> screens(static_cast<size_t>(game.screenCount));
  for (int n = 1; n <= game.screenCount; ++n)
    (void)game.readScreen(n, screens[static_cast<size_t>(n - 1)]);
  for (const auto& change : plan.screens)
    screens[static_cast<size_t>(change.number - 1)] = change.after;
  text::SetScreens(after, std::move(screens));
  return after;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  if (input.ConsumeBool()) {
    // Some of the parts, so that most runs stay small.
    const unsigned parts = input.ConsumeIntegralInRange<unsigned>(1, text::kAllParts);
    const text::Game game = RandomGame(input, false);
    const std::string document = DumpOf(game, parts);
    const text::LoadPlan same = text::PlanLoad(document, "fuzz", game);
    if (!same.problems.empty() || !same.changes.empty()) abort();
    // A blank game of the same shape takes every dumped value.
    FuzzedDataProvider none(nullptr, 0);
    text::Game blank = RandomGame(none, true);
    blank.players.resize(game.players.size());
    blank.nodes = game.nodes;
    std::vector<world::MapScreen> screens(static_cast<size_t>(game.screenCount));
    text::SetScreens(blank, std::move(screens));
    const text::LoadPlan fill = text::PlanLoad(document, "fuzz", blank);
    if (!fill.problems.empty()) abort();
    if (DumpOf(Applied(blank, fill), parts) != document) abort();
    return 0;
  }
  const text::Game game = RandomGame(input, false);
  const std::string document = input.ConsumeRemainingBytesAsString();
  const text::LoadPlan plan = text::PlanLoad(document, "fuzz", game);
  if (!plan.problems.empty()) {
    if (!plan.changes.empty()) abort();
    return 0;
  }
  const text::Game after = Applied(game, plan);
  if (!text::PlanLoad(DumpOf(after), "fuzz", after).changes.empty()) abort();
  return 0;
}
