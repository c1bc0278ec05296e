#pragma once
// Names of files in the flat cache directory.
#include <string>
#include <string_view>

namespace game {

/// True when `name` can be used as a file name directly in the cache directory: not empty, no
/// slash or backslash, not "." or "..", no NUL. Names come from the server and are never trusted
/// as paths.
bool isPlainFileName(std::string_view name);

/// True when `name` is one of the game's own files in the cache directory (the catalogue copy,
/// the offline copy, the update records) or the temporary name of a write in progress. Letters
/// are compared without case: storage that ignores case would make "KQ4.json" the same file.
bool isOwnFileName(std::string_view name);

/// A name that a downloaded picture, sound, archive or archive entry may have: plain, and never
/// one of the game's own files, so the server cannot overwrite them.
bool isMediaFileName(std::string_view name);

/// The cache path of a plain name: dataDir + "/" + name. Check isPlainFileName first.
std::string cachePath(const std::string& dataDir, std::string_view name);

}  // namespace game
