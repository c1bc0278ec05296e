#include "engine/core/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace engine {

namespace {
std::mutex gMutex;
FILE* gFile = nullptr;
bool gStderr = true;
bool gCapturing = false;
std::vector<std::string> gCaptured;

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

std::string timestamp() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
    return buf;
}
}  // namespace

std::string redactSecrets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // A parameter named exactly "key" starts after '?', '&' or at a word boundary.
        bool atKey = text.compare(i, 4, "key=") == 0 &&
                     (i == 0 || text[i - 1] == '?' || text[i - 1] == '&' || text[i - 1] == ' ' ||
                      text[i - 1] == '"' || text[i - 1] == '\'');
        if (atKey) {
            out += "key=***";
            i += 4;
            while (i < text.size()) {
                char c = text[i];
                if (c == '&' || c == '#' || c == ' ' || c == '\t' || c == '\n' || c == '"' ||
                    c == '\'')
                    break;
                ++i;
            }
            continue;
        }
        out += text[i++];
    }
    return out;
}

namespace log {

void write(LogLevel level, std::string_view text) {
    std::string line = timestamp() + " [" + levelName(level) + "] " + redactSecrets(text);
    std::lock_guard lock(gMutex);
    if (gStderr) std::fprintf(stderr, "%s\n", line.c_str());
    if (gFile) {
        std::fprintf(gFile, "%s\n", line.c_str());
        std::fflush(gFile);
    }
    if (gCapturing) gCaptured.push_back(line);
}

bool openFile(const std::string& path) {
    std::lock_guard lock(gMutex);
    if (gFile) std::fclose(gFile);
    gFile = std::fopen(path.c_str(), "a");
    return gFile != nullptr;
}

void closeFile() {
    std::lock_guard lock(gMutex);
    if (gFile) std::fclose(gFile);
    gFile = nullptr;
}

void setStderrEnabled(bool enabled) {
    std::lock_guard lock(gMutex);
    gStderr = enabled;
}

void startCapture() {
    std::lock_guard lock(gMutex);
    gCapturing = true;
    gCaptured.clear();
}

std::vector<std::string> stopCapture() {
    std::lock_guard lock(gMutex);
    gCapturing = false;
    return std::move(gCaptured);
}

bool captured(std::string_view needle) {
    std::lock_guard lock(gMutex);
    for (const auto& l : gCaptured)
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace log
}  // namespace engine
