#pragma once
// Helpers of the tools tests: a server process on a free loopback port and a plain libcurl client.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tools_test {

/// A fresh directory under the system temp dir, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

/// Runs a program with `args`, its stdout and stderr written to files; waits for it to end.
struct RunResult {
    int exitCode = -1;
    std::string out, err;
};
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& extraEnv = {});

/// kelime-content-server started with `args` (plus --port 0); stopped by SIGTERM when destroyed.
class ServerProcess {
  public:
    explicit ServerProcess(std::vector<std::string> args);
    ~ServerProcess();
    /// The address from the ready line, e.g. "http://127.0.0.1:40123"; empty if it never came.
    const std::string& baseUrl() const { return baseUrl_; }
    /// Stops the server (SIGTERM) and waits; returns its exit code.
    int stop();
    /// Everything the server wrote to stdout and stderr so far.
    std::string output() const;

  private:
    pid_t pid_ = -1;
    TempDir dir_;
    std::string baseUrl_;
    int exitCode_ = -1;
};

/// One HTTP exchange as libcurl saw it.
struct Reply {
    int curlCode = 0;  // CURLcode
    long status = 0;   // HTTP status, 0 when none arrived
    std::string body;
    std::string headers;             // the raw response header lines
    long long announcedLength = -1;  // Content-Length, -1 when absent
    double seconds = 0;
};
struct Request {
    Request(std::string url, bool post = false, std::vector<std::string> headers = {},
            bool ignoreLength = false)
        : url(std::move(url)),
          post(post),
          headers(std::move(headers)),
          ignoreLength(ignoreLength) {}
    std::string url;
    bool post;
    std::vector<std::string> headers;
    bool ignoreLength;  // read until the connection closes
    long timeoutMs = 30000;
};
Reply fetch(const Request& request);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

/// Where the programs under test were built.
std::filesystem::path binaryDir();

}  // namespace tools_test
