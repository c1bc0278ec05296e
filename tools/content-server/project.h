#pragma once
// One project directory as the stand-in content server serves it (layout in README.md).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/content-server/dates.h"

namespace kelime::tools {

/// The text in the stored catalogue that stands for the server's base address.
inline constexpr std::string_view kBaseUrlPlaceholder = "{{BASE_URL}}";

/// One bulk archive of the project, as listed in "archives.json".
struct ArchiveEntry {
    /// Plain file name inside "archives/".
    std::string file;
    /// Last change of the archive's content.
    CivilSeconds updateDate = 0;
};

/// An archive ready to be named in a reply: its entry and its size on disk in bytes.
struct ListedArchive {
    ArchiveEntry entry;
    std::uint64_t size = 0;
};

/// A project directory: "catalogue.json", "archives.json", "media/", "archives/".
/// The catalogue and the archive list are read once by open(); files are looked up per request.
/// Read-only after open(), so any thread may use it.
class Project {
  public:
    /// Reads `root`. Returns nothing and sets `error` when a file is missing or does not decode.
    static std::optional<Project> open(const std::filesystem::path& root, std::string* error);

    /// The catalogue's "key": the projectId the game asks for.
    const std::string& projectId() const { return projectId_; }
    /// The catalogue text with every placeholder replaced by `baseUrl` (no trailing slash).
    std::string catalogueText(std::string_view baseUrl) const;
    /// Archives whose file exists, in list order: all of them when `since` is empty, otherwise
    /// only those changed strictly after `since`.
    std::vector<ListedArchive> archives(std::optional<CivilSeconds> since) const;
    /// The file `name` in "media/" or "archives/", or nothing when `name` is not a plain file
    /// name (empty, ".", "..", a separator or a NUL) or no such regular file exists.
    std::optional<std::filesystem::path> mediaFile(std::string_view name) const;
    std::optional<std::filesystem::path> archiveFile(std::string_view name) const;

    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
    std::string projectId_;
    std::string catalogue_;
    std::vector<ArchiveEntry> archives_;
};

/// True when `name` can be used as one file name in a flat directory.
bool isPlainFileName(std::string_view name);

}  // namespace kelime::tools
