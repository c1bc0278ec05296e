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

void AppPaths::confineDriverCaches(const std::string& dir) {
    auto isSet = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    // Mesa reads both the current and the older names; either one set is the user's choice.
    if (!isSet("MESA_SHADER_CACHE_DIR") && !isSet("MESA_SHADER_CACHE_DISABLE") &&
        !isSet("MESA_GLSL_CACHE_DIR") && !isSet("MESA_GLSL_CACHE_DISABLE")) {
        ::setenv("MESA_SHADER_CACHE_DIR", dir.c_str(), 0);
        ::setenv("MESA_GLSL_CACHE_DIR", dir.c_str(), 0);
    }
    if (!isSet("__GL_SHADER_DISK_CACHE_PATH") && !isSet("__GL_SHADER_DISK_CACHE"))
        ::setenv("__GL_SHADER_DISK_CACHE_PATH", dir.c_str(), 0);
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
