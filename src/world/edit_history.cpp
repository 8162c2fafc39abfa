#include "world/edit_history.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace world {
namespace {

// The first offset from `from` on where the two records differ, or the
// record's size when they agree to its end. Most keys change a few bytes of
// the record, so unchanged stretches are passed over by halving.
size_t NextDifference(const MapScreen& before, const MapScreen& after, size_t from) {
  const uint8_t* was = before.bytes.data();
  const uint8_t* now = after.bytes.data();
  size_t low = from, high = kMapScreenSize;
  if (std::memcmp(was + low, now + low, high - low) == 0) return kMapScreenSize;
  // A difference lies in [low, high).
  constexpr size_t kScan = 32;
  while (high - low > kScan) {
    const size_t middle = low + (high - low) / 2;
    (std::memcmp(was + low, now + low, middle - low) != 0 ? high : low) = middle;
  }
  while (was[low] == now[low]) ++low;
  return low;
}

}  // namespace

void EditHistory::Record(const MapScreen& before, const MapScreen& after) {
  // Runs of changed bytes closer than a run's header are taken as one.
  constexpr size_t kHeader = 4;
  const auto& was = before.bytes;
  const auto& now = after.bytes;
  Step step;
  for (size_t start = NextDifference(before, after, 0); start < kMapScreenSize;) {
    size_t end = start + 1;
    for (size_t j = end; j < kMapScreenSize && j - end < kHeader; ++j)
      if (was[j] != now[j]) end = j + 1;
    const size_t length = end - start;
    step.push_back(static_cast<uint8_t>(start & 0xFF));
    step.push_back(static_cast<uint8_t>(start >> 8));
    step.push_back(static_cast<uint8_t>(length & 0xFF));
    step.push_back(static_cast<uint8_t>(length >> 8));
    step.insert(step.end(), was.begin() + static_cast<std::ptrdiff_t>(start),
                was.begin() + static_cast<std::ptrdiff_t>(end));
    start = NextDifference(before, after, end);
  }
  if (step.empty()) return;
  step.shrink_to_fit();
  for (const Step& dropped : redo_) bytes_ -= Cost(dropped);
  redo_.clear();
  bytes_ += Cost(step);
  undo_.push_back(std::move(step));
  while (bytes_ > kMaxBytes && !undo_.empty()) {
    bytes_ -= Cost(undo_.front());
    undo_.pop_front();
  }
}

void EditHistory::Swap(Step& step, MapScreen& screen) {
  size_t i = 0;
  while (i + 4 <= step.size()) {
    const size_t start = step[i] | (step[i + 1] << 8);
    const size_t length = step[i + 2] | (step[i + 3] << 8);
    i += 4;
    std::swap_ranges(step.begin() + static_cast<std::ptrdiff_t>(i),
                     step.begin() + static_cast<std::ptrdiff_t>(i + length),
                     screen.bytes.begin() + static_cast<std::ptrdiff_t>(start));
    i += length;
  }
}

bool EditHistory::Undo(MapScreen& screen) {
  return Move(undo_, redo_, screen);
}

bool EditHistory::Redo(MapScreen& screen) {
  return Move(redo_, undo_, screen);
}

bool EditHistory::Move(std::deque<Step>& from, std::deque<Step>& to, MapScreen& screen) {
  if (from.empty()) return false;
  Step step = std::move(from.back());
  from.pop_back();
  Swap(step, screen);
  to.push_back(std::move(step));
  return true;
}

void EditHistory::Clear() {
  undo_.clear();
  redo_.clear();
  bytes_ = 0;
}

}  // namespace world
