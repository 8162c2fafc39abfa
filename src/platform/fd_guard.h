#pragma once
// A file descriptor closed on every way out of a scope (with the share
// claims of its open, when it has any).
#include "platform/share.h"

namespace platform {

struct FdGuard {
  int fd = -1;
  ~FdGuard() {
    if (fd >= 0) CloseShared(fd);
  }
};

}  // namespace platform
