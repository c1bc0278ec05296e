#pragma once
// Reading zip archives entry by entry, with the path checks that keep extraction inside a
// directory. Never throws; failures come back as text.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace engine {

struct ZipLibrary;

/// One entry of an archive, as listed in its central directory.
struct ZipEntry {
    std::uint64_t index = 0;
    /// The full name inside the archive, '/'-separated, as stored.
    std::string name;
    /// Uncompressed size in bytes.
    std::uint64_t size = 0;
    bool isDirectory = false;
    /// A Unix symbolic link (by its external attributes); never written out.
    bool isSymlink = false;
};

/// What extractAll did: entries written, entries left out (unsafe names, links, directories),
/// and the error that stopped it (empty when every writable entry was written).
struct ZipExtractReport {
    int extracted = 0;
    std::vector<std::string> skipped;
    std::string error;
    bool ok() const { return error.empty(); }
};

/// Bounds on what extractAll writes, so a small archive cannot fill the disk.
struct ZipLimits {
    /// Largest entry, in bytes, by its announced size and by what it really unpacks to; 0 = none.
    std::uint64_t maxEntryBytes = 0;
    /// Everything extracted may be at most this many times the archive file's size; 0 = none.
    double maxUnpackRatio = 0;
    /// Asked with each entry's target relative to the directory ('/'-separated, "." segments
    /// dropped); false skips the entry. Empty accepts every safe name.
    std::function<bool(std::string_view relativeName)> acceptName;
    /// Asked between pieces of data; true stops extraction with the error "cancelled".
    std::function<bool()> stop;
};

/// Where entry `entryName` goes inside `dir`, or nullopt when the name could lead outside it or
/// names nothing: empty, absolute ("/x"), a drive letter ("C:x"), any backslash, or a ".."
/// segment. "." and empty segments are dropped.
std::optional<std::filesystem::path> safeEntryTarget(const std::filesystem::path& dir,
                                                     std::string_view entryName);

/// A zip archive opened read-only. One thread at a time.
class ZipArchive {
  public:
    /// Opens the archive at `path`; nullptr and the reason in `error` when it is missing or is
    /// not a zip archive, or libzip cannot be opened (ZipLibrary::system()).
    static std::unique_ptr<ZipArchive> open(const std::string& path, std::string* error = nullptr);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    /// Every entry in archive order.
    const std::vector<ZipEntry>& entries() const { return entries_; }

    /// Streams one entry's bytes to `target` (replacing a file there) through a temporary file in
    /// the same directory, so `target` is never left half-written. The parent directory must
    /// exist. False and the reason in `error` on failure (including a CRC or size mismatch).
    /// At most `maxBytes` are written when it is not 0 (more is an error and leaves nothing).
    bool extract(const ZipEntry& entry, const std::filesystem::path& target,
                 std::string* error = nullptr, std::uint64_t maxBytes = 0,
                 const std::function<bool()>& stop = {});

    /// Extracts every file entry to safeEntryTarget(dir, name) in archive order; unsafe names,
    /// symlinks, directory entries and names `limits` refuses are skipped (no directory is
    /// created). Stops at the first entry that cannot be written or goes past a limit; the entry
    /// that went past it is not kept.
    ZipExtractReport extractAll(const std::filesystem::path& dir, const ZipLimits& limits = {});

  private:
    ZipArchive(const ZipLibrary& z, zip* handle, std::string path);
    const ZipLibrary& z_;
    zip* handle_;
    std::string path_;
    std::vector<ZipEntry> entries_;
};

}  // namespace engine
