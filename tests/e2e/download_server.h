#pragma once
// The stand-in content server as a child process on a free loopback port, serving the demo
// project of the build, with its request log kept in a file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

/// A stand-in server of the build (tools/`tool`) as a child process with `args`: it prints
/// "listening on http://..." on its first line, its log goes to `logPath`. baseUrl() is empty
/// when it did not come up.
class ServerProcess {
  public:
    ServerProcess(const std::string& tool, std::vector<std::string> args,
                  const std::string& logPath) {
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            FILE* log = std::fopen(logPath.c_str(), "w");
            if (log) ::dup2(fileno(log), 2);
            ::close(out[0]);
            args.insert(args.begin(), std::string(KELIME_BINARY_DIR) + "/tools/" + tool);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        FILE* f = ::fdopen(out[0], "r");
        char line[512];
        if (f && std::fgets(line, sizeof line, f)) {
            std::string l = line;
            auto at = l.find("http://");
            if (at != std::string::npos) base_ = l.substr(at, l.find_last_not_of("\r\n") + 1 - at);
        }
        if (f) std::fclose(f);
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int st = 0;
            ::waitpid(pid_, &st, 0);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    /// The address it listens on, without a trailing slash.
    const std::string& baseUrl() const { return base_; }

  private:
    std::string base_;
    pid_t pid_ = -1;
};

class ContentServerProcess {
  public:
    /// Starts the server with `extra` options; baseUrl() is empty when it did not come up.
    ContentServerProcess(const std::string& logPath, std::vector<std::string> extra = {})
        : logPath_(logPath),
          server_("kelime-content-server", withRoot(std::move(extra)), logPath) {}
    const std::string& baseUrl() const { return server_.baseUrl(); }
    /// Lines of the request log that contain `needle`.
    int logLines(const std::string& needle) const {
        std::ifstream in(logPath_);
        std::string l;
        int n = 0;
        while (std::getline(in, l)) n += l.find(needle) != std::string::npos;
        return n;
    }
    /// The options that point the game at this server.
    std::vector<std::string> gameArgs() const {
        const std::string& base = server_.baseUrl();
        return {"--server",    base,          "--project-id",
                "kelime-demo", "--probe-url", base + "/generate_204"};
    }

  private:
    static std::vector<std::string> withRoot(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--root", std::string(KELIME_BINARY_DIR) + "/content",
                                         "--port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    std::string logPath_;
    ServerProcess server_;
};

}  // namespace e2e
