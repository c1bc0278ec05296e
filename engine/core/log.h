#pragma once
// Plain-text log lines with a level and the time, to stderr and (once opened) to a log file
// that rotates into one older file. Thread-safe: any thread may log. Every line passes through
// redactSecrets first.
#include <cstdint>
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

/// Largest size of the log file and of its one older copy.
inline constexpr std::int64_t kMaxFileBytes = 1024 * 1024;
/// Longest line written; the rest of a longer one is cut and its size noted.
inline constexpr size_t kMaxLineBytes = 16 * 1024;

/// Appends every later line to `path` (created if missing). When a line would take the file
/// past `maxBytes`, the file becomes `path` + ".1" (replacing the older one) and a new one
/// starts; a file already at the limit is moved aside at once. False if it cannot be opened.
bool openFile(const std::string& path, std::int64_t maxBytes = kMaxFileBytes);
void closeFile();
/// Silences stderr (tests that expect errors); the file and the capture still receive lines.
void setStderrEnabled(bool enabled);

/// Captures lines in memory for tests: every line written after start is kept (already redacted).
void startCapture();
std::vector<std::string> stopCapture();
/// True if any captured line (since startCapture) contains `needle`.
bool captured(std::string_view needle);

/// Adds a value that no log line may show (a project id, an API key): from now on every
/// occurrence is written as "***". Values shorter than four characters are only redacted where
/// they stand as a query value or a "mesaj" text. Any thread.
void addSecret(std::string_view value);

}  // namespace log

/// Replaces with "***" the value of every `key=` and `projectId=` query parameter (up to '&',
/// '#', whitespace, quote or end), the text of every JSON "mesaj" member (also inside JSON text
/// carried as a string), and every secret added with log::addSecret, so an API key or a project
/// id never reaches a log line or an error text.
std::string redactSecrets(std::string_view text);

}  // namespace engine
