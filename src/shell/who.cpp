/*
 * For `k2cfg --who`, lists each holder of each regular file directly in the data directory. The
 * names are gathered and sorted, then platform::FindHolders is asked about each one, giving one
 * aligned row per holder.
 */
#include "shell/who.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/share.h"

namespace shell {

int WhoCommand(const std::string& dataDirectory, std::FILE* out) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(dataDirectory.c_str())) {
    while (dirent* item = readdir(dir)) {
      struct stat info {};
      const std::string path = dataDirectory + item->d_name;
      // lstat keeps symbolic links out, and "." and ".." drop out as directories. dataDirectory
      // must end in "/" for this join.
      if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(item->d_name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  int held = 0;
  for (const std::string& name : names) {
    for (const platform::FileHolder& holder : platform::FindHolders(dataDirectory + name)) {
      ++held;
      std::fprintf(out, "%-12s %-8s %-14s pid %-7d %s\n", name.c_str(), holder.protocol.c_str(),
                   holder.mode.empty() ? "-" : holder.mode.c_str(), static_cast<int>(holder.pid),
                   holder.command.c_str());
    }
  }
  // A directory that cannot be opened lists nothing and gives 0.
  return held == 0 ? 0 : 1;
}

}  // namespace shell
