#pragma once
// Names of files in the flat cache directory.
#include <string>
#include <string_view>

namespace game {

/// True when `name` can be used as a file name directly in the cache directory: not empty, no
/// slash or backslash, not "." or "..", no NUL. Names come from the server and are never trusted
/// as paths.
bool isPlainFileName(std::string_view name);

/// The cache path of a plain name: dataDir + "/" + name. Check isPlainFileName first.
std::string cachePath(const std::string& dataDir, std::string_view name);

}  // namespace game
