#pragma once
// Date-time texts of the content protocol, read as plain (zone-less) seconds so they compare.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelime::tools {

/// Seconds since 1970-01-01 00:00:00 of a zone-less civil date-time.
using CivilSeconds = std::int64_t;

/// Reads the game's query form "dd.MM.yyyy HH:mm:ss". The blank may also arrive as "+" or
/// "%20" when a client or proxy left the query encoded. Returns nothing for any other text.
std::optional<CivilSeconds> parseGameDate(std::string_view text);

/// Reads the catalogue's form "yyyy-MM-ddTHH:mm:ss" (a blank instead of "T", fractional
/// seconds and a trailing "Z" are accepted and the fraction and zone ignored).
std::optional<CivilSeconds> parseIsoDate(std::string_view text);

/// Writes `t` as "yyyy-MM-ddTHH:mm:ss".
std::string formatIsoDate(CivilSeconds t);

/// Writes `t` as "dd.MM.yyyy HH:mm:ss".
std::string formatGameDate(CivilSeconds t);

}  // namespace kelime::tools
