#pragma once
// A point in time with millisecond precision, and the text forms the program reads and writes.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// A point in time, stored as milliseconds since 1970-01-01T00:00:00 UTC. Comparison is by that
/// instant. The default value is 0001-01-01T00:00:00 UTC, the "no date" of a fresh record.
/// Text forms without a zone are local time (the process's time zone, TZ).
class DateTime {
  public:
    /// 0001-01-01T00:00:00 UTC.
    DateTime() = default;

    /// The instant `ms` milliseconds after the Unix epoch (negative before it).
    static DateTime fromUnixMs(std::int64_t ms) { return DateTime(ms); }
    /// The current wall-clock time.
    static DateTime now();
    /// The instant named by a UTC calendar date and time (month 1-12, day 1-31).
    static DateTime fromUtc(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0, int millisecond = 0);
    /// The instant named by a local calendar date and time. In a repeated hour (clocks turned
    /// back) either of the two instants may be taken.
    static DateTime fromLocal(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0, int millisecond = 0);

    /// ISO 8601: "yyyy-MM-dd", optionally followed by 'T' (or a blank) and "HH:mm[:ss[.f...]]"
    /// with any number of fraction digits (kept to the millisecond) and an optional zone "Z",
    /// "+HH:mm", "+HHmm" or "+HH". Without a zone the text is local time.
    static std::optional<DateTime> parseIso(std::string_view text);
    /// The program's own form "dd.MM.yyyy HH:mm:ss", local time, exact (two-digit fields).
    static std::optional<DateTime> parseProgramForm(std::string_view text);
    /// The device's general date-and-time form (see setGeneralPattern), local time.
    static std::optional<DateTime> parseGeneralForm(std::string_view text);
    /// Any of the forms above: ISO 8601, then the program's form, then the general form.
    static std::optional<DateTime> parse(std::string_view text);

    /// "dd.MM.yyyy HH:mm:ss" in local time (fraction dropped).
    std::string toProgramForm() const;
    /// The general date-and-time form in local time; reads back with parseGeneralForm to the
    /// same second (outside a repeated daylight-saving hour).
    std::string toGeneralForm() const;
    /// "yyyy-MM-ddTHH:mm:ss.fffZ" in UTC (the fraction only when not zero).
    std::string toIso() const;

    /// Sets the culture's general date-and-time pattern for the whole process. Tokens: "dd",
    /// "MM", "yyyy", "HH", "mm", "ss"; any other character stands for itself. The default, the
    /// Turkish culture's, is "dd.MM.yyyy HH:mm:ss". Call at start-up, before other threads use it.
    static void setGeneralPattern(std::string pattern);
    /// The current general pattern.
    static const std::string& generalPattern();

    /// Milliseconds since the Unix epoch.
    std::int64_t unixMs() const { return ms_; }
    /// Whole seconds since the Unix epoch (rounded towards minus infinity).
    std::int64_t unixSeconds() const;
    /// This instant moved by `seconds` (may be negative).
    DateTime addSeconds(std::int64_t seconds) const { return DateTime(ms_ + seconds * 1000); }
    /// This instant moved by `days` of 24 hours.
    DateTime addDays(std::int64_t days) const { return addSeconds(days * 86400); }
    /// This instant with the milliseconds dropped (compare at seconds precision).
    DateTime wholeSeconds() const { return DateTime(unixSeconds() * 1000); }

    auto operator<=>(const DateTime&) const = default;

  private:
    explicit DateTime(std::int64_t ms) : ms_(ms) {}
    static constexpr std::int64_t kYearOneMs = -62135596800000;
    std::int64_t ms_ = kYearOneMs;
};

}  // namespace engine
