#pragma once
// A file descriptor closed on every way out of a scope.
#include <unistd.h>

namespace platform {

struct FdGuard {
  int fd = -1;
  ~FdGuard() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace platform
