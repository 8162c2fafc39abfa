#include "demo_data.h"

namespace demo {

bool MakeNodes(const std::filesystem::path& directory) {
  (void)directory;
  return true;
}

}  // namespace demo
