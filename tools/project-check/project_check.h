#pragma once
// The publisher's project checker: reads a project directory in the content server's layout and
// tells, per activity, whether the game can start it, and every fault the game would trip over.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/json/date_time.h"

namespace kelime::tools {

/// One fault. `kind` is a stable tag for machines ("missing-media", "duplicate-key", ...).
struct Finding {
    std::string kind;
    /// Where: "unit/activity" or "unit/activity/question", a file name, or "project".
    std::string where;
    std::string message;
};

/// One activity as the menu would count it.
struct ActivityReport {
    std::string unit;
    std::string name;
    std::string key;
    std::string code;
    int questions = 0;
    /// Questions the kind counts as complete whose media are also present and decode.
    int playable = 0;
    int minimum = 0;
    bool canStart = false;
    /// Why not, empty when it can start.
    std::string reason;
};

struct CheckOptions {
    /// Largest picture or sound the game downloads, in bytes (the game's default, 32 MiB).
    std::uint64_t maxMediaBytes = 32ull << 20;
    /// Dates later than this are in the future.
    engine::DateTime now = engine::DateTime::now();
    /// Set for a project fetched from a server: the archive names its reply lists, checked in
    /// place of "archives.json" (the reply carries no archive dates).
    std::optional<std::vector<std::string>> listedArchives;
    /// The on-device recognizer's pronunciation dictionary ("word PHONES" lines, alternates as
    /// "word(2)"); the words of voice answers are looked up in it. Empty: the word check is
    /// skipped and a note says so.
    std::filesystem::path dictionary;
    /// Media the fetch could not bring: file name -> (kind, message).
    std::map<std::string, std::pair<std::string, std::string>> mediaFaults;
};

struct CheckReport {
    std::vector<ActivityReport> activities;
    std::vector<Finding> findings;
    /// What was not checked, and why.
    std::vector<std::string> notes;
    /// True when nothing was found and every activity can start.
    bool clean() const;
};

/// Checks the project directory `root` ("catalogue.json", "archives.json", "media/",
/// "archives/"). A project that cannot be read at all is one finding of kind "unreadable".
CheckReport checkProject(const std::filesystem::path& root, const CheckOptions& options = {});

/// Fetches the project `projectId` from the content server at `baseUrl` the way a first start
/// does (the catalogue reply, then every picture and sound it names) into the directory `into`,
/// in the layout checkProject reads, and notes in `options` what the server lists and what it
/// failed to send. False with `error` set when the catalogue reply is not usable.
bool fetchProject(const std::string& baseUrl, const std::string& projectId,
                  const std::filesystem::path& into, CheckOptions& options, std::string* error);

/// The accepted pronunciations of a voice answer: the question's description split at ";" when
/// it holds more than blanks, then the trimmed answer text, which always ends the list.
std::vector<std::string> acceptedPronunciations(const std::optional<std::string>& text,
                                                const std::optional<std::string>& description);

/// Where the recognizer's dictionary is on a Debian system with its en-us model; "" if absent.
std::filesystem::path defaultDictionary();

/// The report as a short text table followed by the findings.
std::string formatTable(const CheckReport& report);
/// The report for machines.
nlohmann::json toJson(const CheckReport& report);

}  // namespace kelime::tools
