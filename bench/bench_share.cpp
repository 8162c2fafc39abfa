// The cost of one open and close of a data file under the nodes' lock
// protocols: none at all (--locks none), the default protocols with no
// dosemu2 lock root about (byte and lease), and the default protocols with
// a dosemu2 root in use (byte, dosemu2 and lease). Reading opens take
// ReadDenyWrite, writing opens WriteExclusive (which also takes the lease).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/share.h"

namespace {

class Scratch {
 public:
  explicit Scratch(int protocols) {
    char pattern[] = "/tmp/k2bench_shareXXXXXX";
    if (mkdtemp(pattern) == nullptr) abort();
    directory_ = pattern;
    path_ = directory_ + "/GAME.DAT";
    root_ = directory_ + "/dosemu2_root";
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0 || write(fd, std::string(2222, 'g').data(), 2222) != 2222) abort();
    close(fd);
    mkdir(root_.c_str(), 0755);
    platform::ShareSettings settings;
    platform::ParseShareProtocols(protocols == 0 ? "none" : platform::kDefaultShareProtocols,
                                  settings);
    // Without a root of its own the scan of /tmp would find the machine's.
    settings.dosemu2Roots = {protocols == 2 ? root_ : directory_ + "/no_root"};
    platform::SetShareSettings(settings);
  }
  ~Scratch() {
    unlink(path_.c_str());
    rmdir(root_.c_str());
    rmdir(directory_.c_str());
    platform::SetShareSettings(platform::ShareSettings{});
  }
  const std::string& path() const { return path_; }

 private:
  std::string directory_, path_, root_;
};

void OpenClose(benchmark::State& state, platform::ShareMode mode) {
  Scratch scratch(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    platform::SharedOpen opened = platform::OpenShared(scratch.path(), mode);
    if (opened.fd < 0) {
      state.SkipWithError("refused");
      break;
    }
    platform::CloseShared(opened.fd);
  }
}

void Read(benchmark::State& state) {
  OpenClose(state, {platform::ShareAccess::Read, platform::ShareDeny::Write});
}
void Write(benchmark::State& state) {
  OpenClose(state, {platform::ShareAccess::Write, platform::ShareDeny::All});
}

}  // namespace

// 0: --locks none; 1: the defaults, no dosemu2 root; 2: the defaults with one.
BENCHMARK(Read)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(Write)->Arg(0)->Arg(1)->Arg(2);
