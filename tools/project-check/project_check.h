#pragma once
// The publisher's project checker: reads a project directory in the content server's layout and
// tells, per activity, whether the game can start it, and every fault the game would trip over.
#include <cstdint>
#include <filesystem>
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
};

struct CheckReport {
    std::vector<ActivityReport> activities;
    std::vector<Finding> findings;
    /// True when nothing was found and every activity can start.
    bool clean() const;
};

/// Checks the project directory `root` ("catalogue.json", "archives.json", "media/",
/// "archives/"). A project that cannot be read at all is one finding of kind "unreadable".
CheckReport checkProject(const std::filesystem::path& root, const CheckOptions& options = {});

/// The report as a short text table followed by the findings.
std::string formatTable(const CheckReport& report);
/// The report for machines.
nlohmann::json toJson(const CheckReport& report);

}  // namespace kelime::tools
