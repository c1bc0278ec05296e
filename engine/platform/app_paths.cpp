#include "engine/platform/app_paths.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace engine {

namespace {
std::string trimSlash(std::string d) {
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    return d;
}
bool makeDir(const std::string& d) {
    std::error_code ec;
    std::filesystem::create_directories(d, ec);
    if (ec) {
        log::error("cannot create directory " + d + ": " + ec.message());
        return false;
    }
    return true;
}
std::string home() {
    const char* h = std::getenv("HOME");
    return h && *h ? h : "/tmp";
}
// A program that never named itself still gets folders of its own, never the shared parent.
std::string folderName(const std::string& appName) {
    return appName.empty() ? std::string("app") : appName;
}
}  // namespace

bool AppPaths::setDataDir(const std::string& dir) {
    dataDir_ = trimSlash(dir);
    return makeDir(dataDir_);
}

bool AppPaths::setConfigDir(const std::string& dir) {
    configDir_ = trimSlash(dir);
    return makeDir(configDir_);
}

std::string AppPaths::defaultDataDir() {
    const char* x = std::getenv("XDG_DATA_HOME");
    return (x && *x ? std::string(x) : home() + "/.local/share") + "/" + folderName(appName_);
}

std::string AppPaths::defaultConfigDir() {
    const char* x = std::getenv("XDG_CONFIG_HOME");
    return (x && *x ? std::string(x) : home() + "/.config") + "/" + folderName(appName_);
}

const std::string& AppPaths::assetDir() {
    if (!assetDir_.empty()) return assetDir_;
    // Found once: a program that was never told where its assets are looks beside itself.
    static const std::string found = findAssetDir(executableDir());
    return found;
}

std::string AppPaths::assetPath(const std::string& relative) {
    // Without an asset directory there is no path: never a guess in "/" or the working directory.
    const std::string& dir = assetDir();
    return dir.empty() ? std::string() : dir + "/" + relative;
}

void AppPaths::setAssetDir(const std::string& dir) {
    assetDir_ = dir.empty() ? dir : trimSlash(dir);
}

std::vector<std::string> AppPaths::assetDirCandidates(const std::string& exeDir) {
    if (exeDir.empty()) return {};
    namespace fs = std::filesystem;
    const fs::path exe(trimSlash(exeDir));
    std::vector<std::string> out;
    if (!appName_.empty())
        out.push_back((exe.parent_path() / "share" / appName_).lexically_normal().string());
    out.push_back((exe / "assets").lexically_normal().string());
    for (auto& d : out) d = trimSlash(d);
    return out;
}

std::string AppPaths::findAssetDir(const std::string& exeDir) {
    std::error_code ec;
    for (const auto& d : assetDirCandidates(exeDir))
        if (std::filesystem::is_directory(d, ec)) return d;
    return {};
}

std::string AppPaths::executableDir() {
    // SDL asks the platform (/proc/self/exe here); it needs no SDL_Init.
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::string dir = trimSlash(base);
    SDL_free(base);
    return dir;
}

std::string AppPaths::textResource(const std::string& name) {
    // Resource names are plain file names under assets/text.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return {};
    std::ifstream in(assetPath("text/" + name), std::ios::binary);
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace engine
