#include "demo_data.h"

namespace demo {

bool MakePlayers(const std::filesystem::path& directory) {
  (void)directory;
  return true;
}

}  // namespace demo
