#pragma once
// Whole-file reads and crash-safe whole-file writes. Any thread; never throws.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Outcome of a file operation: empty `error` on success.
struct FileResult {
    std::string error;
    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

/// Writes `bytes` whole to a temporary file in the same directory, flushes it to the disk
/// (fsync), then renames it over `path`. On any failure `path` keeps its old content and the
/// temporary file is removed.
FileResult writeFileAtomic(const std::string& path, std::string_view bytes);
/// The same without flushing: the file is whole under `path` at once (a killed process never
/// leaves half of it), but reaches the disk only with flushFiles() or later. For groups of files
/// that are flushed together before anything relies on them.
FileResult writeFileReplacing(const std::string& path, std::string_view bytes);
/// Flushes the data of every file in `paths` to the disk, side by side on a few threads, then
/// the directories that hold them (their names), once each. The first failure is reported.
FileResult flushFiles(const std::vector<std::string>& paths);
/// The whole content of a regular file; nullopt when it is missing or cannot be read.
std::optional<std::string> readFile(const std::string& path);
/// True when `path` is a regular file (links followed).
bool fileExists(const std::string& path);
/// Size in bytes of a regular file; -1 when there is none.
std::int64_t fileSize(const std::string& path);
/// Removes a file; true when it is gone afterwards (also when it never existed).
bool removeFile(const std::string& path);
/// Names (not paths) of the entries directly in `dir`, sorted; empty when it cannot be read.
std::vector<std::string> listDir(const std::string& dir);

}  // namespace engine
