#include "engine/automation/script_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace engine {

bool ScriptStream::isPipe(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

ScriptStream::~ScriptStream() {
    if (fd_ >= 0) ::close(fd_);
}

bool ScriptStream::open(const std::string& path, std::string& error) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool ScriptStream::poll(std::vector<ScriptCommand>& out, std::string& error) {
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            sawWriter_ = true;
            pending_.append(buf, size_t(n));
            continue;
        }
        // 0 before any writer connected only means nobody has opened the other end yet.
        if (n == 0 && sawWriter_) closed_ = true;
        break;
    }
    // A last line without its newline still counts once the writer has closed.
    if (closed_ && !pending_.empty() && pending_.back() != '\n') pending_ += '\n';
    size_t start = 0;
    for (size_t nl; (nl = pending_.find('\n', start)) != std::string::npos; start = nl + 1) {
        ++line_;
        auto parsed = parseScript(pending_.substr(start, nl - start));
        if (!parsed.error.empty()) {
            // parseScript numbers from 1 within the line it was given.
            error = "line " + std::to_string(line_) + parsed.error.substr(parsed.error.find(':'));
            return false;
        }
        for (auto& c : parsed.commands) {
            c.line = line_;
            out.push_back(std::move(c));
        }
    }
    pending_.erase(0, start);
    return true;
}

void ScriptStream::waitForData(int ms) {
    if (!sawWriter_) {
        // poll() reports a pipe without a writer as ready; sleep instead.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 5)));
        return;
    }
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, ms);
}

}  // namespace engine
