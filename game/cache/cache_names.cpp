#include "game/cache/cache_names.h"

namespace game {

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string cachePath(const std::string& dataDir, std::string_view name) {
    std::string p = dataDir;
    p += '/';
    p += name;
    return p;
}

}  // namespace game
