#pragma once
// Runs the real kelime binary headless for end-to-end tests.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
    int exitCode = -1;
    std::string output;  ///< stdout and stderr together
};

/// A fresh data and config directory under the test's temporary directory.
struct Sandbox {
    std::filesystem::path root;
    std::filesystem::path data() const { return root / "data"; }
    std::filesystem::path config() const { return root / "config"; }
    explicit Sandbox(const std::string& name) {
        root = std::filesystem::temp_directory_path() / ("kelime-e2e-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    ~Sandbox() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string file(const std::string& name) const { return (root / name).string(); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(root / name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(root / name, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    nlohmann::json readJson(const std::string& name) const { return nlohmann::json::parse(read(name)); }
};

inline std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

/// Runs kelime with `args` (the data and config directories of `box` come first).
inline RunResult runKelime(const Sandbox& box, const std::vector<std::string>& args) {
    std::string cmd = quote(std::string(KELIME_BINARY_DIR) + "/kelime") + " --headless --data-dir " +
                      quote(box.data().string()) + " --config-dir " + quote(box.config().string());
    for (auto& a : args) cmd += " " + quote(a);
    cmd += " 2>&1";
    RunResult r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int st = ::pclose(p);
    r.exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

/// Finds the first object named `name` in a dump's object tree (depth-first).
inline const nlohmann::json* findObject(const nlohmann::json& objects, const std::string& name) {
    for (auto& o : objects) {
        if (o.value("name", "") == name) return &o;
        if (o.contains("children"))
            if (auto* f = findObject(o["children"], name)) return f;
    }
    return nullptr;
}

}  // namespace e2e
