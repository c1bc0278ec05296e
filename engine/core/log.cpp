/*
 * Turns a message into one stamped line and sends it to stderr, an open file and a memory capture,
 * each of which can be off. write first passes the text through redactSecrets, then takes gMutex
 * and does the cutting, rotating and output under it, so lines logged by different threads do not
 * mix. Redaction makes one pass for query parameters and "mesaj" texts, then another for the
 * listed secrets, which have their own mutex. That mutex is released before gMutex is taken, so
 * write never holds both.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace engine {

namespace {
// Guards the file, stderr and capture state below, down to gCaptured.
std::mutex gMutex;
FILE* gFile = nullptr;
std::string gPath;
std::int64_t gFileBytes = 0;
// Also limits the text of a line: write cuts it to half of this, though not to less than 256
// bytes.
std::int64_t gMaxBytes = log::kMaxFileBytes;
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

// The current file becomes the one older copy and a new file starts (gMutex held).
void rotateLocked() {
    // gFile must be open here. On POSIX the rename replaces an existing ".1", so one older copy
    // remains. If the new file cannot be opened, gFile is null and later lines skip the file.
    std::fclose(gFile);
    std::rename(gPath.c_str(), (gPath + ".1").c_str());
    gFile = std::fopen(gPath.c_str(), "w");
    gFileBytes = 0;
}

std::string timestamp() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    // Milliseconds since the epoch, reduced to the last three digits: 1234567 gives 567.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
    return buf;
}
}  // namespace

namespace {

std::mutex gSecretsMutex;
std::vector<std::string> gSecrets;
// Shorter secrets would turn up inside ordinary words and numbers, so replaceSecrets skips them.
constexpr size_t kMinFreeSecret = 4;

// Query parameters whose values never reach a log line.
constexpr std::string_view kSecretParams[] = {"key=", "projectId="};

// Keeps a longer name that merely ends like a parameter from matching: in "monkey=1" the character
// before "key=" is 'n', so its value stays.
bool paramBoundary(std::string_view text, size_t i) {
    return i == 0 || text[i - 1] == '?' || text[i - 1] == '&' || text[i - 1] == ' ' ||
           text[i - 1] == '"' || text[i - 1] == '\'';
}

bool paramEnd(char c) {
    return c == '&' || c == '#' || c == ' ' || c == '\t' || c == '\n' || c == '"' || c == '\'';
}

// JSON text seen either as written or as the content of a JSON string (quotes as \").
struct JsonForm {
    bool escaped;
    std::string_view quote() const { return escaped ? "\\\"" : "\""; }
    /// Length of the character at `i` as this form writes it.
    size_t charLen(std::string_view t, size_t i) const {
        // In the escaped form a backslash and the character after it count as one, so \" has
        // length 2; a lone backslash at the end of the text counts 1.
        return escaped && t[i] == '\\' && i + 1 < t.size() ? 2 : 1;
    }
};

/// If a "mesaj" member's text value starts at `i`, the index just after its opening quote, and
/// in `end` the index of its closing quote (the text's end when it has none).
bool mesajValueAt(std::string_view t, size_t i, size_t& valueStart, size_t& end) {
    // Both forms are tried from the same start, and all quotes of the member must be written in
    // the form being tried.
    for (bool escaped : {false, true}) {
        JsonForm form{escaped};
        std::string_view q = form.quote();
        size_t p = i;
        if (t.compare(p, q.size(), q) != 0) continue;
        p += q.size();
        if (t.compare(p, 5, "mesaj") != 0) continue;
        p += 5;
        if (t.compare(p, q.size(), q) != 0) continue;
        p += q.size();
        auto blanks = [&] {
            while (p < t.size() && (t[p] == ' ' || t[p] == '\t' || t[p] == '\n' || t[p] == '\r'))
                ++p;
        };
        blanks();
        if (p >= t.size() || t[p] != ':') continue;
        ++p;
        blanks();
        if (t.compare(p, q.size(), q) != 0) continue;
        p += q.size();
        valueStart = p;
        // Scan to the closing quote, stepping over escapes of the inner text.
        std::string_view backslash = escaped ? "\\\\" : "\\";
        // In a plain value a\"b the backslash and the quote after it are stepped over together, so
        // the scan ends at the closing quote and not at the inner one.
        while (p < t.size()) {
            if (t.compare(p, q.size(), q) == 0) break;
            if (t.compare(p, backslash.size(), backslash) == 0) {
                p += backslash.size();
                if (p < t.size()) p += form.charLen(t, p);
                continue;
            }
            p += form.charLen(t, p);
        }
        end = std::min(p, t.size());
        return true;
    }
    return false;
}

std::string replaceSecrets(std::string text) {
    std::lock_guard lock(gSecretsMutex);
    for (const std::string& secret : gSecrets) {
        if (secret.size() < kMinFreeSecret) continue;
        // The search resumes after the three stars, so the inserted text is not searched again.
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    }
    return text;
}

}  // namespace

std::string redactSecrets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        bool matched = false;
        for (std::string_view param : kSecretParams) {
            if (text.compare(i, param.size(), param) != 0 || !paramBoundary(text, i)) continue;
            out.append(param);
            out += "***";
            // The character that ends the value is left for the next round: "?key=abc&x=1" becomes
            // "?key=***&x=1".
            i += param.size();
            while (i < text.size() && !paramEnd(text[i])) ++i;
            matched = true;
            break;
        }
        if (matched) continue;
        size_t valueStart = 0, end = 0;
        if ((text[i] == '"' || text[i] == '\\') && mesajValueAt(text, i, valueStart, end)) {
            out.append(text.substr(i, valueStart - i));
            out += "***";
            // Continues at the closing quote, which is then copied like other text, so the JSON
            // keeps its shape.
            i = end;
            continue;
        }
        out += text[i++];
    }
    return replaceSecrets(std::move(out));
}

namespace log {

void write(LogLevel level, std::string_view text) {
    // Must come before the cut below: a secret split by the cut would no longer match its full
    // value.
    std::string body = redactSecrets(text);
    std::lock_guard lock(gMutex);
    // The default limit gives 16384, since half of 1 MiB is more; a limit of 1000 gives 500, and
    // one of 100 gives 256.
    size_t longest =
        std::min<size_t>(kMaxLineBytes, size_t(std::max<std::int64_t>(gMaxBytes / 2, 256)));
    if (body.size() > longest) {
        size_t cut = body.size() - longest;
        body.resize(longest);
        // Never leave half a UTF-8 character at the cut.
        while (!body.empty() && (static_cast<unsigned char>(body.back()) & 0xC0) == 0x80)
            body.pop_back();
        // The loop removed the trailing continuation bytes; this removes the lead byte they
        // belonged to. A character that ended exactly at the cut goes too.
        if (!body.empty() && (static_cast<unsigned char>(body.back()) & 0x80)) body.pop_back();
        body += " ... (" + std::to_string(cut) + " bytes cut)";
    }
    std::string line = timestamp() + " [" + levelName(level) + "] " + body;
    if (gStderr) std::fprintf(stderr, "%s\n", line.c_str());
    if (gFile) {
        // The 1 is the newline: with 960 of 1000 bytes used, a 40-byte line makes 1001 and rotates
        // first. An empty file is not rotated, so a line above the limit is still written.
        if (gFileBytes > 0 && gFileBytes + std::int64_t(line.size()) + 1 > gMaxBytes)
            rotateLocked();
        // Tested again because rotateLocked may have failed to open the new file.
        if (gFile) {
            std::fprintf(gFile, "%s\n", line.c_str());
            // Hands each line to the system at once, so a crash does not lose lines held in the
            // stdio buffer.
            std::fflush(gFile);
            gFileBytes += std::int64_t(line.size()) + 1;
        }
    }
    if (gCapturing) gCaptured.push_back(line);
}

bool openFile(const std::string& path, std::int64_t maxBytes) {
    std::lock_guard lock(gMutex);
    if (gFile) std::fclose(gFile);
    gPath = path;
    // Stays in force even if the open below fails, because write also derives the line length from
    // it.
    gMaxBytes = maxBytes;
    gFile = std::fopen(path.c_str(), "a");
    gFileBytes = gFile ? std::int64_t(std::ftell(gFile)) : 0;
    if (gFile && gFileBytes >= maxBytes) rotateLocked();
    return gFile != nullptr;
}

void closeFile() {
    std::lock_guard lock(gMutex);
    if (gFile) std::fclose(gFile);
    gFile = nullptr;
    gFileBytes = 0;
}

void addSecret(std::string_view value) {
    if (value.empty()) return;
    std::lock_guard lock(gSecretsMutex);
    for (const auto& s : gSecrets)
        if (s == value) return;
    gSecrets.emplace_back(value);
    // Longer secrets first, so one that contains another is hidden whole.
    std::sort(gSecrets.begin(), gSecrets.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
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
    // The move leaves gCaptured empty, so captured() finds nothing after this until a new capture
    // has lines.
    return std::move(gCaptured);
}

bool captured(std::string_view needle) {
    std::lock_guard lock(gMutex);
    // The whole line is searched, time and level included, so "[error]" works as a needle.
    for (const auto& l : gCaptured)
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace log
}  // namespace engine
