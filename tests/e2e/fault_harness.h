#pragma once
// What the fault, kill and confinement runs share: a loopback proxy in front of the stand-in
// server that misbehaves where the server cannot (no answer, a stall after the headers, a
// captive portal, redirects to other schemes, a reset), a copy of the demo project answering
// a sentinel project id with a sentinel speech key, the real program run on a streamed script
// with a deadline, and the checks made after every run: each kept file decodes as what it is,
// and no output holds a sentinel.
#include <SDL_image.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/media/media_loader.h"
#include "game/cache/update_records.h"
#include "game/catalogue/firebase_controller.h"

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// Values no output may ever show: the speech key the server sends and the project id asked for.
inline const std::string kSentinelSpeechKey = "AIzaSentinelKey-7f3a9c2b";
inline const std::string kSentinelProjectId = "kq-sentinel-prj-5e1d";

inline std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

/// The demo project of the build, its catalogue keyed by the sentinel project id; media and
/// archives are the build's own (linked, never copied).
inline fs::path sentinelContent(const fs::path& dir) {
    const fs::path demo = fs::path(KELIME_BINARY_DIR) / "content";
    fs::create_directories(dir);
    auto cat = nlohmann::json::parse(readText(demo / "catalogue.json"));
    cat["key"] = kSentinelProjectId;
    writeText(dir / "catalogue.json", cat.dump());
    fs::copy_file(demo / "archives.json", dir / "archives.json",
                  fs::copy_options::overwrite_existing);
    std::error_code ec;
    fs::create_directory_symlink(demo / "media", dir / "media", ec);
    fs::create_directory_symlink(demo / "archives", dir / "archives", ec);
    return dir;
}

/// A loopback port nothing listens on at the moment of asking.
inline int freePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

/// A loopback HTTP proxy: requests under a path prefix get the fault, the rest go to the
/// upstream server unchanged (one request per connection).
class FaultProxy {
  public:
    enum class Mode {
        Pass,
        Reset,              ///< the connection is reset before any byte (a refused peer)
        Hang,               ///< the request is read and never answered (a time-out)
        StallAfterHeaders,  ///< 200 and a length, then no byte more
        StallMidBody,       ///< the upstream reply's headers and 1000 body bytes, then nothing
        Portal,             ///< an HTML login page with status 200
        RedirectFile,       ///< 302 to a file: address of a real picture
        RedirectFtp,        ///< 302 to an ftp: address
        Fixed,              ///< the reply set by setFixedReply
    };

    FaultProxy() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 64);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~FaultProxy() {
        stop_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        ::close(listen_);
        acceptor_.join();
        std::lock_guard lock(mutex_);
        for (auto& t : workers_) t.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    /// Where passed requests go: a loopback port.
    void setUpstream(int port) { upstreamPort_ = port; }
    void setFault(Mode mode, const std::string& pathPrefix) {
        std::lock_guard lock(mutex_);
        mode_ = mode;
        prefix_ = pathPrefix;
    }
    int faulted() const { return faulted_; }
    /// The status and body Mode::Fixed answers with.
    void setFixedReply(int status, const std::string& body) {
        std::lock_guard lock(mutex_);
        fixedStatus_ = status;
        fixedBody_ = body;
    }

  private:
    void acceptLoop() {
        while (!stop_) {
            int c = ::accept(listen_, nullptr, nullptr);
            if (c < 0) {
                if (stop_) return;
                continue;
            }
            std::lock_guard lock(mutex_);
            workers_.emplace_back([this, c] { serve(c); });
        }
    }
    // Waits for `fd` to be readable, giving up when the proxy stops.
    bool readable(int fd) {
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            int n = ::poll(&p, 1, 100);
            if (n > 0) return true;
            if (n < 0) return false;
        }
        return false;
    }
    void hold() {
        while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    static void sendAll(int fd, const std::string& s) {
        size_t off = 0;
        while (off < s.size()) {
            ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return;
            off += size_t(n);
        }
    }
    void serve(int c) {
        std::string head;
        char buf[16384];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            if (!readable(c)) return (void)::close(c);
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return (void)::close(c);
            head.append(buf, size_t(n));
        }
        const auto sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
        const std::string path = head.substr(sp1 + 1, sp2 - sp1 - 1);
        Mode mode;
        {
            std::lock_guard lock(mutex_);
            mode = path.rfind(prefix_, 0) == 0 ? mode_ : Mode::Pass;
        }
        if (mode != Mode::Pass) ++faulted_;
        const std::string page =
            "<!DOCTYPE html><html><head><title>Wi-Fi</title></head><body><form action=\"/login\">"
            "<input name=\"user\"><input type=\"password\" name=\"pass\"></form></body></html>";
        switch (mode) {
            case Mode::Reset: {
                linger l{1, 0};
                ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
                ::close(c);
                return;
            }
            case Mode::Hang:
                hold();
                break;
            case Mode::StallAfterHeaders:
                sendAll(c,
                        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                        "Content-Length: 100000\r\n\r\n");
                hold();
                break;
            case Mode::Portal:
                sendAll(c, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                               std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" +
                               page);
                break;
            case Mode::RedirectFile:
                sendAll(c, "HTTP/1.1 302 Found\r\nLocation: file://" KELIME_BINARY_DIR
                           "/content/media/cat.png\r\nContent-Length: 0\r\nConnection: "
                           "close\r\n\r\n");
                break;
            case Mode::RedirectFtp:
                sendAll(c,
                        "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1:1/cat.png\r\n"
                        "Content-Length: 0\r\nConnection: close\r\n\r\n");
                break;
            case Mode::Fixed: {
                std::string reply;
                {
                    std::lock_guard lock(mutex_);
                    reply = "HTTP/1.1 " + std::to_string(fixedStatus_) +
                            " Reply\r\nContent-Type: application/json\r\nContent-Length: " +
                            std::to_string(fixedBody_.size()) + "\r\nConnection: close\r\n\r\n" +
                            fixedBody_;
                }
                sendAll(c, reply);
                break;
            }
            case Mode::Pass:
            case Mode::StallMidBody:
                forward(c, head, mode == Mode::StallMidBody);
                break;
        }
        ::close(c);
    }
    void forward(int c, std::string head, bool stallMidBody) {
        // One request per connection: ask the upstream to close after its reply.
        std::string out;
        std::istringstream lines(head.substr(0, head.find("\r\n\r\n")));
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("Connection:", 0) == 0 || line.rfind("connection:", 0) == 0) continue;
            out += line + "\r\n";
        }
        out += "Connection: close\r\n\r\n" + head.substr(head.find("\r\n\r\n") + 4);
        int u = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(upstreamPort_));
        if (::connect(u, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return (void)::close(u);
        sendAll(u, out);
        // Request bodies (the catalogue POST's is empty or tiny) go on while the reply comes.
        std::string reply;
        size_t bodyAt = std::string::npos, sent = 0;
        char buf[16384];
        while (!stop_) {
            pollfd p[2] = {{u, POLLIN, 0}, {c, POLLIN, 0}};
            if (::poll(p, 2, 100) <= 0) continue;
            if (p[1].revents & POLLIN) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                sendAll(u, std::string(buf, size_t(n)));
            }
            if (p[0].revents & (POLLIN | POLLHUP)) {
                ssize_t n = ::recv(u, buf, sizeof buf, 0);
                if (n <= 0) break;
                if (!stallMidBody) {
                    sendAll(c, std::string(buf, size_t(n)));
                    continue;
                }
                reply.append(buf, size_t(n));
                if (bodyAt == std::string::npos) {
                    auto h = reply.find("\r\n\r\n");
                    if (h == std::string::npos) continue;
                    bodyAt = h + 4;
                }
                const size_t upTo = std::min(reply.size(), bodyAt + 1000);
                if (upTo > sent) {
                    sendAll(c, reply.substr(sent, upTo - sent));
                    sent = upTo;
                }
                if (sent == bodyAt + 1000) {
                    ::close(u);
                    hold();
                    return;
                }
            }
        }
        ::close(u);
    }

    int listen_ = -1;
    int port_ = 0;
    int upstreamPort_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> faulted_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
    Mode mode_ = Mode::Pass;
    std::string prefix_ = "/";
    int fixedStatus_ = 200;
    std::string fixedBody_;
};

/// The real program on a script streamed through a named pipe, killed at a deadline so that a
/// hang is a failure and never a stuck test.
class GameRun {
  public:
    /// `env`: "NAME=value" to set, "-NAME" to unset. `wrapper`: a command the program runs under
    /// (found on PATH), such as a tracer or a display server's runner.
    GameRun(const fs::path& dir, const std::vector<std::string>& args,
            const std::vector<std::string>& env = {}, const std::vector<std::string>& wrapper = {})
        : dir_(dir) {
        pipe_ = (dir / "script.pipe").string();
        ::unlink(pipe_.c_str());
        ::mkfifo(pipe_.c_str(), 0600);
        std::vector<std::string> all{std::string(KELIME_BINARY_DIR) + "/kelime", "--script", pipe_};
        all.insert(all.end(), args.begin(), args.end());
        all.insert(all.begin(), wrapper.begin(), wrapper.end());
        const std::string out = (dir / "output.txt").string();
        started_ = Clock::now();
        std::fflush(nullptr);  // the child must not write the test's buffered output again
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);  // its own group, so a kill reaches whatever it runs under a wrapper
            for (auto& e : env) {
                if (e.rfind('-', 0) == 0)
                    ::unsetenv(e.c_str() + 1);
                else
                    ::putenv(const_cast<char*>(e.c_str()));
            }
            std::freopen(out.c_str(), "w", stdout);
            ::dup2(::fileno(stdout), 2);
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        // Opening blocks until kelime opens its end; a program that died first never does.
        for (int i = 0; i < 6000 && !writer_; ++i) {
            int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::fcntl(fd, F_SETFL, 0);
                writer_ = ::fdopen(fd, "w");
                break;
            }
            if (!running()) break;
            ::usleep(10000);
        }
    }
    ~GameRun() { kill(); }
    void send(const std::string& line) {
        if (!writer_) return;
        std::fputs((line + "\n").c_str(), writer_);
        std::fflush(writer_);
    }
    /// Sends {"dump": F} and waits up to `seconds` for it; null when kelime ended or time ran out.
    nlohmann::json dump(double seconds) {
        const fs::path f = dir_ / ("dump-" + std::to_string(++dumps_) + ".json");
        fs::remove(f);  // left by an earlier run in the same directory
        send("{\"dump\": \"" + f.string() + "\"}");
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            if (fs::exists(f)) {
                auto j = nlohmann::json::parse(readText(f), nullptr, false);
                if (!j.is_discarded()) return j;
            }
            if (!running()) return nullptr;
            ::usleep(10000);
        }
        return nullptr;
    }
    /// Waits up to `seconds` for the program to end; true with its exit code in exitCode().
    bool waitExit(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            if (!running()) return true;
            ::usleep(5000);
        }
        return !running();
    }
    /// Closes the script (the program then ends) and waits up to `seconds`.
    bool close(double seconds) {
        if (writer_) {
            std::fclose(writer_);
            writer_ = nullptr;
        }
        return waitExit(seconds);
    }
    bool running() {
        if (pid_ <= 0) return false;
        int st = 0;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) {
            pid_ = -1;
            exit_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return false;
        }
        return true;
    }
    /// SIGKILL, as a crash or a pulled battery would end it.
    void kill() {
        if (writer_) {
            std::fclose(writer_);
            writer_ = nullptr;
        }
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            int st = 0;
            ::waitpid(pid_, &st, 0);
            pid_ = -1;
            exit_ = 128 + SIGKILL;
        }
    }
    pid_t pid() const { return pid_; }
    int exitCode() const { return exit_; }
    double secondsSinceStart() const {
        return std::chrono::duration<double>(Clock::now() - started_).count();
    }
    std::string output() const { return readText(dir_ / "output.txt"); }

  private:
    fs::path dir_;
    std::string pipe_;
    pid_t pid_ = -1;
    FILE* writer_ = nullptr;
    int exit_ = -1;
    int dumps_ = 0;
    Clock::time_point started_;
};

/// True for the names of files a write in progress uses (left behind only by a kill).
inline bool isTemporaryName(const std::string& name) {
    return name.find(".tmp-") != std::string::npos || name.find(".part-") != std::string::npos;
}

/// Kept files of the app data directory that do not decode as what their name says, each with
/// the reason; temporary files are left to the caller.
inline std::vector<std::string> undecodableFiles(const fs::path& dataDir) {
    static const bool imgReady = (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG), true);
    (void)imgReady;
    std::vector<std::string> bad;
    if (!fs::exists(dataDir)) return bad;
    for (auto& e : fs::directory_iterator(dataDir)) {
        const std::string name = e.path().filename().string();
        if (isTemporaryName(name)) continue;
        if (!e.is_regular_file()) {
            bad.push_back(name + ": not a regular file");
            continue;
        }
        std::string ext = e.path().extension().string(), error;
        for (auto& ch : ext) ch = char(std::tolower(ch));
        bool ok = false;
        if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") {
            ok = bool(engine::MediaLoader::decodePicture(e.path().string(), error));
        } else if (ext == ".mp3" || ext == ".ogg" || ext == ".wav") {
            ok = engine::AudioClip::loadFile(e.path().string(), error) != nullptr;
        } else if (name == "kq4LastUpdate.json") {
            ok = game::csmsLastUpdateController::decode(readText(e.path()), &error).has_value();
        } else if (ext == ".json") {
            ok = game::firebaseController::decodeProje(readText(e.path()), &error).has_value();
        } else if (ext == ".zip") {
            // An archive is never read back: one that failed may stay until the next clean-up.
            continue;
        } else {
            error = "not a file the game keeps";
        }
        if (!ok) bad.push_back(name + ": " + error);
    }
    return bad;
}

inline std::vector<std::string> temporaryFiles(const fs::path& dataDir) {
    std::vector<std::string> found;
    if (!fs::exists(dataDir)) return found;
    for (auto& e : fs::directory_iterator(dataDir))
        if (isTemporaryName(e.path().filename().string()))
            found.push_back(e.path().filename().string());
    return found;
}

/// The last `n` lines of `text`, each cut to 300 characters (failure messages stay readable).
inline std::string lastLines(const std::string& text, size_t n = 25) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l.size() > 300 ? l.substr(0, 300) + "..." : l);
    std::string out;
    for (size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i)
        out += lines[i] + "\n";
    return out;
}

/// The lines of `text` that hold a sentinel, each cut around it.
inline std::string sentinelLines(const std::string& text) {
    std::string out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        for (const auto& s : {kSentinelSpeechKey, kSentinelProjectId})
            if (auto at = l.find(s); at != std::string::npos) {
                out += l.substr(0, 160) + (at > 160 ? " ... " + l.substr(at - 40, 120) : "") + "\n";
                break;
            }
    return out;
}

/// Which sentinel `text` holds ("" when none).
inline std::string sentinelIn(const std::string& text) {
    if (text.find(kSentinelSpeechKey) != std::string::npos) return "the speech key";
    if (text.find(kSentinelProjectId) != std::string::npos) return "the project id";
    return "";
}

/// The state of a device that has run online before: both catalogue copies (media addresses on
/// `mediaBase`), every media file of the project except `leaveOut`, and a bulk download dated
/// now, so the next start asks for no archive.
inline void seedCompleteState(const fs::path& data, const fs::path& config,
                              const std::string& mediaBase,
                              const std::vector<std::string>& leaveOut = {}) {
    const fs::path demo = fs::path(KELIME_BINARY_DIR) / "content";
    fs::create_directories(data);
    fs::create_directories(config);
    std::string cat = readText(demo / "catalogue.json");
    for (size_t at; (at = cat.find("{{BASE_URL}}")) != std::string::npos;)
        cat.replace(at, 12, mediaBase);
    auto j = nlohmann::json::parse(cat);
    j["key"] = kSentinelProjectId;
    writeText(data / "kq4.json", j.dump());
    writeText(data / "kq4offline.json", j.dump());
    for (auto& e : fs::directory_iterator(demo / "media")) {
        const auto name = e.path().filename().string();
        if (std::find(leaveOut.begin(), leaveOut.end(), name) == leaveOut.end())
            fs::copy_file(e.path(), data / name, fs::copy_options::overwrite_existing);
    }
    std::time_t t = std::time(nullptr);
    char when[32];
    std::strftime(when, sizeof when, "%d.%m.%Y %H:%M:%S", std::localtime(&t));
    writeText(
        config / "settings.json",
        nlohmann::json{{"ilkGiriskq4", 1}, {"kq4IlkGiris", 1}, {"jsonUpdateDate", when}}.dump());
}

/// The picture and sound names of the demo project's first activity (card memory, first unit).
inline std::vector<std::string> firstActivityMedia() {
    auto cat =
        nlohmann::json::parse(readText(fs::path(KELIME_BINARY_DIR) / "content" / "catalogue.json"));
    std::vector<std::string> names;
    for (auto& [key, q] : cat["units"][0]["csms"][0]["questions"].items()) {
        if (!q.value("imageName", "").empty()) names.push_back(q["imageName"]);
        if (!q.value("soundName", "").empty()) names.push_back(q["soundName"]);
    }
    return names;
}

/// The first unit's card memory activity button, as the menu names it.
inline const char* kFirstActivityButton = "Hafıza Kartları:hayvan-kart:MGL01";

}  // namespace e2e
