#pragma once
// Runs the real kelime binary headless for end-to-end tests.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace e2e {

/// The committed script tests/e2e/scripts/`name`, each {{KEY}} replaced by its value in `vars`
/// (a directory, a score). Scripts put one after another make a whole run.
inline std::string scriptFile(const std::string& name,
                              const std::map<std::string, std::string>& vars = {}) {
    std::ifstream in(std::string(KELIME_TEST_DIR) + "/scripts/" + name);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    if (text.empty()) throw std::runtime_error("no script " + name);
    for (const auto& [key, value] : vars) {
        const std::string mark = "{{" + key + "}}";
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
            text.replace(at, mark.size(), value), at += value.size();
    }
    return text;
}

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
        root = std::filesystem::temp_directory_path() /
               ("kelime-e2e-" + name + "-" + std::to_string(::getpid()));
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
    nlohmann::json readJson(const std::string& name) const {
        return nlohmann::json::parse(read(name));
    }
};

inline std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

/// Runs kelime with `args` (the data and config directories of `box` come first).
inline RunResult runKelime(const Sandbox& box, const std::vector<std::string>& args) {
    std::string cmd = quote(std::string(KELIME_BINARY_DIR) + "/kelime") +
                      " --headless --data-dir " + quote(box.data().string()) + " --config-dir " +
                      quote(box.config().string());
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

/// kelime running in the background on a script streamed through a named pipe: the test sends a
/// command, reads what it wrote (a dump), and decides the next one.
class StreamedKelime {
  public:
    StreamedKelime(const Sandbox& box, const std::vector<std::string>& args) : box_(box) {
        pipe_ = box.file("script.pipe");
        ::unlink(pipe_.c_str());
        ::mkfifo(pipe_.c_str(), 0600);
        std::vector<std::string> all{std::string(KELIME_BINARY_DIR) + "/kelime",
                                     "--headless",
                                     "--data-dir",
                                     box.data().string(),
                                     "--config-dir",
                                     box.config().string(),
                                     "--script",
                                     pipe_};
        all.insert(all.end(), args.begin(), args.end());
        const std::string out = box.file("streamed-output.txt");
        pid_ = ::fork();
        if (pid_ == 0) {
            std::freopen(out.c_str(), "w", stdout);
            ::dup2(::fileno(stdout), 2);
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        writer_ = std::fopen(pipe_.c_str(), "w");  // waits until kelime has opened its end
    }
    ~StreamedKelime() { finish(); }
    /// Sends one command line.
    void send(const std::string& line) {
        if (!writer_) return;
        std::fputs((line + "\n").c_str(), writer_);
        std::fflush(writer_);
    }
    /// Sends every command line of `script` (scriptFile), skipping blanks and comments.
    void sendScript(const std::string& script) {
        std::istringstream in(script);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') send(line);
    }
    /// Sends {"dump": FILE} and returns the dump once written (null JSON if kelime ended first,
    /// or after three minutes: a sanitizer build on a small machine is slow to reach a scene).
    nlohmann::json dump() {
        const std::string f = box_.file("streamed-" + std::to_string(++dumps_) + ".json");
        send("{\"dump\": \"" + f + "\"}");
        for (int i = 0; i < 36000; ++i) {
            if (std::filesystem::exists(f))
                return nlohmann::json::parse(box_.read(std::filesystem::path(f).filename()));
            int st = 0;
            if (::waitpid(pid_, &st, WNOHANG) == pid_) {
                pid_ = -1;
                exit_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
                return nullptr;
            }
            ::usleep(5000);
        }
        return nullptr;
    }
    /// Closes the script and waits for kelime; returns its exit code.
    int finish() {
        if (writer_) {
            std::fclose(writer_);
            writer_ = nullptr;
        }
        if (pid_ > 0) {
            int st = 0;
            ::waitpid(pid_, &st, 0);
            exit_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            pid_ = -1;
        }
        return exit_;
    }
    std::string output() const { return box_.read("streamed-output.txt"); }

  private:
    const Sandbox& box_;
    std::string pipe_;
    pid_t pid_ = -1;
    FILE* writer_ = nullptr;
    int exit_ = -1;
    int dumps_ = 0;
};

/// Makes the next start a later start whose last bulk download is now, so the catalogue reply
/// names no archive and the start scene goes straight to the menu. `settings` are added to the
/// settings store (a tutorial already seen, say).
inline void seedLaterStart(const Sandbox& box,
                           const nlohmann::json& settings = nlohmann::json::object()) {
    std::filesystem::create_directories(box.data());
    std::filesystem::create_directories(box.config());
    box.write("data/kq4offline.json", "{}");
    std::time_t t = std::time(nullptr);
    char when[32];
    std::strftime(when, sizeof when, "%d.%m.%Y %H:%M:%S", std::localtime(&t));
    nlohmann::json all = {{"ilkGiriskq4", 1}, {"jsonUpdateDate", when}};
    all.update(settings);
    box.write("config/settings.json", all.dump());
}

/// Finds the first object named `name` in a dump's object tree (depth-first).
/// Sound file -> question text, over every question of the build's demo project.
inline std::map<std::string, std::string> demoWordOfSound() {
    auto cat = nlohmann::json::parse(
        std::ifstream(std::string(KELIME_BINARY_DIR) + "/content/catalogue.json"));
    std::map<std::string, std::string> out;
    for (auto& u : cat["units"])
        for (auto& a : u["csms"])
            for (auto& q : a["questions"])
                if (q["soundName"].is_string() && q["text"].is_string())
                    out[q["soundName"]] = q["text"];
    return out;
}

inline const nlohmann::json* findObject(const nlohmann::json& objects, const std::string& name) {
    for (auto& o : objects) {
        if (o.value("name", "") == name) return &o;
        if (o.contains("children"))
            if (auto* f = findObject(o["children"], name)) return f;
    }
    return nullptr;
}

}  // namespace e2e
