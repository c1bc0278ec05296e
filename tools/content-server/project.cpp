/*
 * Loads a project directory and answers questions about it. open() reads and checks both JSON
 * files up front, so a Project that exists has a non-empty id, plain archive names and readable
 * dates. Later calls work from that loaded state but look at the disk for the files themselves, so
 * media and archives may be changed while the server runs; changes to the two JSON files need a
 * new open().
 */
#include "tools/content-server/project.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/json/json_depth.h"

namespace kelime::tools {

namespace fs = std::filesystem;

namespace {

// The check is on `in`, not `out`: inserting an empty file's buffer sets the fail bit of `out`,
// yet an empty file is a valid read and gives an empty text.
std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

// The name is checked before it is joined, which keeps the path directly inside `dir`. With `ec`,
// a file system error counts as "not there" instead of throwing.
std::optional<fs::path> lookup(const fs::path& dir, std::string_view name) {
    if (!isPlainFileName(name)) return std::nullopt;
    fs::path path = dir / std::string(name);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    return path;
}

}  // namespace

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The length 3 is needed: built from the literal alone, the view would end at the NUL and no
    // longer search for it.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<Project> Project::open(const fs::path& root, std::string* error) {
    auto fail = [&](std::string message) -> std::optional<Project> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    Project project;
    project.root_ = root;
    auto catalogue = readFile(root / "catalogue.json");
    if (!catalogue) return fail("cannot read " + (root / "catalogue.json").string());
    try {
        if (!engine::json::nestingWithin(*catalogue))
            return fail("catalogue.json nests deeper than the game reads");
        auto doc = nlohmann::json::parse(*catalogue);
        // The order matters: each test guards the next, so the key is read as a string only once
        // it is known to be one.
        if (!doc.is_object() || !doc.contains("key") || !doc["key"].is_string() ||
            doc["key"].get<std::string>().empty())
            return fail("catalogue.json has no project \"key\"");
        project.projectId_ = doc["key"].get<std::string>();
    } catch (const nlohmann::json::exception& e) {
        return fail("catalogue.json does not decode: " + std::string(e.what()));
    }
    // Keeps the text as stored, not a dump of `doc`, so the game gets the publisher's own
    // formatting with only the placeholders changed.
    project.catalogue_ = std::move(*catalogue);

    auto list = readFile(root / "archives.json");
    if (!list) return fail("cannot read " + (root / "archives.json").string());
    try {
        if (!engine::json::nestingWithin(*list))
            return fail("archives.json nests deeper than the game reads");
        auto doc = nlohmann::json::parse(*list);
        // at() and get() throw on a missing member or a wrong type, and the handler below turns
        // that into an error message. One bad entry refuses the whole project.
        for (const auto& item : doc.at("archives")) {
            ArchiveEntry entry;
            entry.file = item.at("file").get<std::string>();
            if (!isPlainFileName(entry.file))
                return fail("archives.json names an archive that is not a plain file name: " +
                            entry.file);
            auto date = parseIsoDate(item.at("updateDate").get<std::string>());
            if (!date) return fail("archives.json: bad updateDate for " + entry.file);
            entry.updateDate = *date;
            project.archives_.push_back(std::move(entry));
        }
    } catch (const nlohmann::json::exception& e) {
        return fail("archives.json does not decode: " + std::string(e.what()));
    }
    return project;
}

// Copies the stretches between placeholders and puts `baseUrl` in the gaps. For "a{{BASE_URL}}b"
// the hit is at 1, "a" and the address are appended, `pos` becomes 1 + 12 = 13, and the tail "b"
// follows. Inserted text is not searched again.
std::string Project::catalogueText(std::string_view baseUrl) const {
    std::string out;
    out.reserve(catalogue_.size() + catalogue_.size() / 8);
    std::size_t pos = 0;
    while (true) {
        std::size_t hit = catalogue_.find(kBaseUrlPlaceholder, pos);
        if (hit == std::string::npos) break;
        out.append(catalogue_, pos, hit - pos);
        out.append(baseUrl);
        pos = hit + kBaseUrlPlaceholder.size();
    }
    out.append(catalogue_, pos);
    return out;
}

std::vector<ListedArchive> Project::archives(std::optional<CivilSeconds> since) const {
    std::vector<ListedArchive> out;
    for (const auto& entry : archives_) {
        // An archive dated exactly `since` is left out: with `since` 100, a date of 100 is skipped
        // and 101 is kept.
        if (since && entry.updateDate <= *since) continue;
        std::error_code ec;
        auto size = fs::file_size(root_ / "archives" / entry.file, ec);
        if (ec) {
            // Naming a file that would answer 404 would stall the game's bulk download.
            engine::log::warning("archive listed but missing, left out of the reply: " +
                                 entry.file);
            continue;
        }
        out.push_back({entry, size});
    }
    return out;
}

std::optional<fs::path> Project::mediaFile(std::string_view name) const {
    return lookup(root_ / "media", name);
}

std::optional<fs::path> Project::archiveFile(std::string_view name) const {
    return lookup(root_ / "archives", name);
}

}  // namespace kelime::tools
