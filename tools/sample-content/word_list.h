#pragma once
// The demo project's word list and the catalogue built from it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kelime::tools {

/// One question as the catalogue will carry it; media are named by their cache names.
struct DemoQuestion {
    std::string key;
    std::string text;
    std::string description;
    /// Art slug of the picture ("cat-face"); empty when the question has none.
    std::string picture;
    /// Text spoken for the sound; empty when the question has none.
    std::string say;
    std::string imageName() const { return picture.empty() ? "" : picture + ".png"; }
    std::string soundName() const;
};

struct DemoActivity {
    std::string key, name, code;
    std::vector<DemoQuestion> questions;
};

struct DemoUnit {
    std::string name;
    /// "yyyy-MM-ddTHH:mm:ss": the date of every record and of the unit's archive.
    std::string updateDate;
    std::vector<DemoActivity> activities;
};

/// The whole word list after expansion of word references.
struct WordList {
    nlohmann::ordered_json project;
    nlohmann::ordered_json publisher;
    std::vector<DemoUnit> units;

    /// Cache name -> art slug of every picture (questions, logo, publisher), sorted by name.
    std::map<std::string, std::string> pictures() const;
    /// Sound file name -> spoken text, sorted by name.
    std::map<std::string, std::string> sounds() const;
    /// The publisher's cache name: its name followed by ".png", as the game stores it.
    std::string publisherImageName() const;
    std::string logoImageName() const;
    /// Archive file name of unit `index` (0-based).
    static std::string unitArchiveName(std::size_t index);
    static constexpr const char* kProjectArchive = "project.zip";
};

/// Reads and checks a word list: known codes, enough complete questions per code, VL01 with
/// exactly 9, no ":" in names and keys, unique question keys. Returns nothing and sets `error`.
std::optional<WordList> readWordList(const std::filesystem::path& path, std::string* error);

/// Lower-case ASCII slug of a text ("The cat is big" -> "the-cat-is-big").
std::string slug(const std::string& text);

/// True when `name` can be one file name in a flat directory.
bool isPlainName(const std::string& name);

/// Builds the catalogue (`projeModel`) with media addresses under `baseUrl`, taking each
/// media file's size from `sizeOf(name)`.
nlohmann::ordered_json buildCatalogue(
    const WordList& list, const std::string& baseUrl,
    const std::function<std::uint64_t(const std::string&)>& sizeOf);

}  // namespace kelime::tools
