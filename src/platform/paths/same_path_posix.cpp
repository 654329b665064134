#include "platform/paths/same_path.hpp"

namespace tesk::platform {

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) { return a == b; }

}  // namespace tesk::platform
