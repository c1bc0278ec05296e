/*
 * Starts programs as child processes with their output captured in files, and makes single HTTP
 * requests through libcurl, for tests to inspect. runProgram and ServerProcess share spawn and
 * waitExit: the first waits for the child to end, the second polls the child's stdout file until
 * the address line appears and keeps the child running until stop(). Each owns a TempDir that
 * holds the output files, so these must be read before the object goes away. Failures come back as
 * values such as exit code -1, an empty base address or a curl code.
 */
#include "support.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

extern char** environ;

namespace tools_test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    // The process id and a random number keep test processes that run in parallel out of each
    // other's directories.
    path_ = fs::temp_directory_path() /
            ("kelime-tools-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec, because an exception leaving a
    // destructor would end the test program.
    fs::remove_all(path_, ec);
}

// A file that is missing or cannot be opened reads as an empty string, so ServerProcess can poll
// before any output exists.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

fs::path binaryDir() {
    return KELIME_BINARY_DIR;
}

namespace {

pid_t spawn(const std::string& program, const std::vector<std::string>& args,
            const fs::path& outFile, const fs::path& errFile,
            const std::vector<std::string>& extraEnv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Files rather than pipes: the child cannot block on a full pipe, and its output can be read
    // while it still runs.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv holds pointers into the strings of `all`, so that vector must not change or go away
    // before posix_spawn returns. envStore and envp are paired the same way.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A child killed by a signal gives 128 plus the signal number, as shells do: SIGTERM (15)
    // becomes 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& extraEnv) {
    TempDir dir;
    RunResult result;
    pid_t pid = spawn(program, args, dir.path() / "out", dir.path() / "err", extraEnv);
    if (pid < 0) return result;
    result.exitCode = waitExit(pid);
    result.out = readFile(dir.path() / "out");
    result.err = readFile(dir.path() / "err");
    return result;
}

ServerProcess::ServerProcess(std::vector<std::string> args) {
    args.push_back("--port");
    args.push_back("0");
    std::string program = (binaryDir() / "tools" / "kelime-content-server").string();
    pid_ = spawn(program, args, dir_.path() / "out", dir_.path() / "err", {});
    if (pid_ < 0) return;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const std::string marker = "listening on ";
    while (std::chrono::steady_clock::now() < deadline) {
        std::string out = readFile(dir_.path() / "out");
        auto at = out.find(marker);
        // The newline is required as well, since a poll may catch the line half written and would
        // cut the address short.
        auto end = at == std::string::npos ? at : out.find('\n', at);
        if (end != std::string::npos) {
            baseUrl_ = out.substr(at + marker.size(), end - at - marker.size());
            return;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // waitpid has already reaped the child, so its id may be reused; clearing pid_ keeps
            // stop() from signalling another process.
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ServerProcess::~ServerProcess() {
    stop();
}

int ServerProcess::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        exitCode_ = waitExit(pid_);
        // Clearing pid_ makes a second call, such as the one from the destructor, return the
        // stored code without signalling again.
        pid_ = -1;
    }
    return exitCode_;
}

std::string ServerProcess::output() const {
    return readFile(dir_.path() / "out") + readFile(dir_.path() / "err");
}

namespace {
size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    // libcurl treats any count other than the one it passed in as a write error and aborts the
    // transfer.
    return size * count;
}
}  // namespace

Reply fetch(const Request& request) {
    Reply reply;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (request.post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
    }
    if (request.ignoreLength) curl_easy_setopt(curl, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    curl_slist* headers = nullptr;
    if (request.post) headers = curl_slist_append(headers, "Content-Type: application/json");
    for (const auto& h : request.headers) headers = curl_slist_append(headers, h.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    reply.curlCode = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    reply.announcedLength = length;
    curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME, &reply.seconds);
    // libcurl does not copy the header list, so it is freed only after the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

}  // namespace tools_test
