#pragma once
// What the protocols of the share layer have in common (share.cpp,
// share_dosemu2.cpp, share_holders.cpp); not for use outside platform/.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/share.h"

namespace platform::share_detail {

// One entry held in a dosemu2 lock root: the name directory (flocked) and
// this program's LCK file inside it (flocked, marks the holder alive).
struct Dosemu2Entry {
  int directoryFd = -1;
  int lckFd = -1;
  std::string lckPath;
  std::string namePath;
  std::string subPath;  // <root>/dosemu2_sh or <root>/dosemu2_ex
  uid_t uid = 0;
  gid_t gid = 0;
  bool switchUser = false;
};

// What an open or a delete holds beyond its descriptor, let go together.
struct Held {
  std::vector<Dosemu2Entry> entries;
  std::vector<int> descriptors;  // closed at the release (a parent folder ...)
};

// The file an open or delete is about.
struct Target {
  const std::string& path;
  int fd;
  const struct stat& info;
};

void Release(Held& held);
void ReleaseDosemu2Entry(Dosemu2Entry& entry);

// dosemu2 (share_dosemu2.cpp): 0 or 5. On 0 the claims are in held.
int Dosemu2Open(const Target& target, ShareMode mode, Held& held);
// Before an unlink: 0 (the serialising locks stay in held until the
// unlink is done) or 5.
int Dosemu2Delete(const Target& target, Held& held);

// A lock root in use and the user its entries are made as.
struct Dosemu2Root {
  std::string path;
  uid_t uid = 0;
  gid_t gid = 0;
  bool switchUser = false;
};
std::vector<Dosemu2Root> Dosemu2Roots();

// The holders a dosemu2 root shows for the key (share_dosemu2.cpp).
void Dosemu2Holders(const std::string& key, std::vector<FileHolder>& holders);

// The user a process runs as (its name, else the number).
std::string UserName(uid_t uid);

}  // namespace platform::share_detail
