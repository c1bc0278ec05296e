#pragma once
// Plain-text log lines with a level and the time, to stderr and (once opened) to a log file.
// Thread-safe: any thread may log. Every line passes through redactSecrets first.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace log {

/// Writes one line "YYYY-MM-DD HH:MM:SS.mmm [level] text" to stderr and the log file.
void write(LogLevel level, std::string_view text);
inline void info(std::string_view text) {
    write(LogLevel::Info, text);
}
inline void warning(std::string_view text) {
    write(LogLevel::Warning, text);
}
inline void error(std::string_view text) {
    write(LogLevel::Error, text);
}

/// Appends every later line to `path` (created if missing). Returns false if it cannot be opened.
bool openFile(const std::string& path);
void closeFile();
/// Silences stderr (tests that expect errors); the file and the capture still receive lines.
void setStderrEnabled(bool enabled);

/// Captures lines in memory for tests: every line written after start is kept (already redacted).
void startCapture();
std::vector<std::string> stopCapture();
/// True if any captured line (since startCapture) contains `needle`.
bool captured(std::string_view needle);

}  // namespace log

/// Replaces the value of every `key=` query parameter (up to '&', '#', whitespace, quote or end)
/// with "***", so an API key carried in a URL never reaches a log line or an error text.
std::string redactSecrets(std::string_view text);

}  // namespace engine
