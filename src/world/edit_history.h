#pragma once
// The screen editor's undo history of the screen record it paints.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "world/map_file.h"

namespace world {

// The screen editor's undo history. A step holds the runs of bytes of the
// screen record that one key (or one mouse drag) changed, as they were
// before it; undoing swaps them with the bytes the record holds now, so the
// same step then redoes it. A paint key costs a few dozen bytes, a whole
// screen (stamp, load) about 11.5 KB; the oldest steps are dropped when
// the history would hold more than kMaxBytes, which leaves room for well
// over a thousand steps even when every one changes the whole screen.
class EditHistory {
 public:
  static constexpr size_t kMaxBytes = 16 * 1024 * 1024;

  // The change from before to after as one step; nothing when they are the
  // same. A new step drops the steps that could be redone.
  void Record(const MapScreen& before, const MapScreen& after);
  // False when there is nothing to undo (redo); the screen is then as it was.
  bool Undo(MapScreen& screen);
  bool Redo(MapScreen& screen);
  size_t UndoCount() const { return undo_.size(); }
  size_t RedoCount() const { return redo_.size(); }
  // Memory the steps hold, their bookkeeping included.
  size_t Bytes() const { return bytes_; }
  void Clear();

 private:
  using Step = std::vector<uint8_t>;
  static size_t Cost(const Step& step) { return sizeof(Step) + step.capacity(); }
  static void Swap(Step& step, MapScreen& screen);
  // Takes the newest step of from back out of screen onto to.
  static bool Move(std::deque<Step>& from, std::deque<Step>& to, MapScreen& screen);
  std::deque<Step> undo_;
  std::deque<Step> redo_;
  size_t bytes_ = 0;
};

}  // namespace world
