#pragma once
// A project written as a static tree that a stock web server serves as it is: media, archives
// and the probe as files, the catalogue replies pre-rendered, and an nginx.conf that maps the
// one dynamic request onto them.
#include <filesystem>
#include <string>

#include "tools/content-server/project.h"

namespace kelime::tools {

struct StaticTreeOptions {
    /// Where the tablets reach the tree, without trailing slash; written into media addresses.
    std::string publicUrl;
    /// What the shipped nginx.conf listens on ("127.0.0.1:8080", "8080").
    std::string listen = "127.0.0.1:8080";
    /// The speech key sent in `mesaj` to the project's own callers (empty: none).
    std::string speechKey;
    int speechSelect = 1;
};

/// Writes `project` into `out` (created; existing files are replaced):
///   media/, archives/       copies of the project's files
///   generate_204            an empty file (nginx answers the probe itself with 204)
///   replies/ID.first.json   the reply to a first download: every archive
///   replies/ID.update.json  the reply to a later start: no archives (changed questions come
///                           through the activity downloads, which compare dates per file)
///   replies/_unknown.*.json the refusal an unknown projectId gets
///   nginx.conf              the shipped template filled in for this tree
/// False with `error` set when a file cannot be written.
bool writeStaticTree(const Project& project, const std::filesystem::path& out,
                     const StaticTreeOptions& options, std::string* error);

/// The nginx.conf for a tree at `root` (absolute), its runtime files (pid, temp, logs) in
/// `runtimeDir`.
std::string nginxConf(const std::string& projectId, const std::filesystem::path& root,
                      const std::string& listen, const std::filesystem::path& runtimeDir);

}  // namespace kelime::tools
