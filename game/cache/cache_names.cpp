/*
 * Decides which names may stand for files in the flat cache directory and joins an accepted name
 * to it. isMediaFileName combines the other two checks, while cachePath tests nothing, so the name
 * has to be checked before joining.
 */
#include "game/cache/cache_names.h"

#include <cctype>

namespace game {

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 keeps the NUL in the searched set; a plain literal would end before
    // it.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

bool containsNoCase(std::string_view s, std::string_view part) {
    // Adding to i, not subtracting the sizes, avoids unsigned wrap when `part` is longer than `s`.
    for (size_t i = 0; i + part.size() <= s.size(); ++i)
        if (equalsNoCase(s.substr(i, part.size()), part)) return true;
    return false;
}

}  // namespace

bool isOwnFileName(std::string_view name) {
    for (std::string_view own : {"kq4.json", "kq4offline.json", "kq4LastUpdate.json"})
        if (equalsNoCase(name, own)) return true;
    // Whole-file writes go through "<name>.tmp-XXXXXX", downloads and entries "<name>.part-XXXXXX".
    return containsNoCase(name, ".tmp-") || containsNoCase(name, ".part-");
}

bool isMediaFileName(std::string_view name) {
    return isPlainFileName(name) && !isOwnFileName(name);
}

std::string cachePath(const std::string& dataDir, std::string_view name) {
    std::string p = dataDir;
    p += '/';
    p += name;
    return p;
}

}  // namespace game
