#include "engine/platform/app_paths.h"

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
    return (x && *x ? std::string(x) : home() + "/.local/share") + "/kelime";
}

std::string AppPaths::defaultConfigDir() {
    const char* x = std::getenv("XDG_CONFIG_HOME");
    return (x && *x ? std::string(x) : home() + "/.config") + "/kelime";
}

std::string AppPaths::textResource(const std::string& name) {
    // Resource names are plain file names under assets/text.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return {};
    std::ifstream in(assetDir_ + "/text/" + name, std::ios::binary);
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace engine
