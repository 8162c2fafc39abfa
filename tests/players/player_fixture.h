#pragma once
// Accounts for the player tests: a few invented players written as
// TRADER.DAT in the test's data directory, and a key source that lets a
// node of the game act just before a chosen key is read.
#include <functional>
#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "platform/keyboard.h"
#include "players/player_file.h"
#include "support/shell_fixture.h"
#include "support/watched_keys.h"

namespace testing_support {

// An account whose every byte is set (reserved bytes from seed), with the
// given names.
inline players::PlayerRecord MakeAccount(const std::string& handle, const std::string& bbsName,
                                         uint8_t seed = 0) {
  players::PlayerRecord p;
  for (size_t i = 0; i < p.bytes.size(); ++i) p.bytes[i] = static_cast<uint8_t>(i * 13 + seed);
  p.setHandle(handle);
  p.setBbsName(bbsName);
  p.setGoldInHand(100 + seed);
  p.setBankGold(1000);
  p.setSex(1);
  p.setIsOnNow(0);
  p.setIsBattling(0);
  p.setIsDead(0);
  p.setIsBusy(0);
  p.setIsDeleted(0);
  p.setMapNumber(3);
  p.setPlayerX(10);
  p.setPlayerY(5);
  for (int k = 1; k <= 99; ++k) p.setItemCount(k, 0);
  for (int j = 1; j <= 99; ++j) p.setLongVar(j, 0);
  for (int j = 1; j <= 99; ++j) p.setByteVar(j, 0);
  return p;
}

inline std::vector<uint8_t> FileOf(const std::vector<players::PlayerRecord>& accounts) {
  std::vector<uint8_t> bytes;
  for (const auto& a : accounts) bytes.insert(bytes.end(), a.bytes.begin(), a.bytes.end());
  return bytes;
}

inline players::PlayerRecord AccountIn(const std::vector<uint8_t>& file, int n) {
  players::PlayerRecord p;
  std::copy_n(file.begin() + static_cast<ptrdiff_t>((n - 1) * players::kPlayerRecordSize),
              players::kPlayerRecordSize, p.bytes.begin());
  return p;
}

class PlayerTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    players::ResetPlayerFile();
  }
  std::string Trader() const { return File("TRADER.DAT"); }
  void WriteAccounts(const std::vector<players::PlayerRecord>& accounts) {
    WriteBytes(Trader(), FileOf(accounts));
  }
  // Runs f with the keys scripted so far, keeping in seen the screen as it
  // stood at every key asked for; every scripted key must be used.
  template <typename F>
  void RunWatched(F f) {
    WatchedKeys watched(keys);
    platform::SetKeySource(&watched);
    f();
    platform::SetKeySource(&keys);
    seen = std::move(watched.seen);
    EXPECT_EQ(keys.Remaining(), 0u);
  }

  std::vector<console::Screen> seen;
};

// Hands out the scripted keys; before key number `at` (from 1) is read, runs
// action once.
class KeysWithAction : public platform::KeySource {
 public:
  KeysWithAction(platform::ScriptedKeys& keys, size_t at, std::function<void()> action)
      : keys_(keys), at_(at), action_(std::move(action)) {}
  platform::Key WaitKey() override {
    if (++count_ == at_ && action_) action_();
    return keys_.WaitKey();
  }
  bool KeyWaiting() override { return keys_.KeyWaiting(); }

 private:
  platform::ScriptedKeys& keys_;
  size_t at_;
  size_t count_ = 0;
  std::function<void()> action_;
};

}  // namespace testing_support
