/*
 * Converts between instants, held as milliseconds since the Unix epoch, and calendar fields, and
 * reads and writes the text forms on top of that. UTC work is plain arithmetic in daysFromCivil
 * and civilFromMs, while local time asks localtime_r for the fields or the offset. The parsers cut
 * the text into fixed-width numbers with digits, check the date and time, and only then build an
 * instant through fromUtc or fromLocal. The general form depends on one process-wide pattern, read
 * afresh by its parser and its formatter on each call.
 */
#include "engine/json/date_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date (valid far beyond the years we meet).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so a leap day is the last day of its year and shifts no later
    // month. 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 +
    // 135080 - 719468 gives 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Five months from March hold 153 days, and the + 2 makes the division round to real month
    // starts: March 0, April 31, May 61.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

// Calendar fields with month 1-12. civilFromMs fills them in UTC and localCivil in local time;
// nothing inside tells which.
struct Civil {
    int year, month, day, hour, minute, second, ms;
};

Civil civilFromMs(std::int64_t ms) {
    // Rounds towards minus infinity so that rest stays in 0..kMsPerDay-1. For ms = -1, days is -1
    // and rest is 86399999, which reads as 23:59:59.999 of the day before the epoch.
    std::int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    std::int64_t rest = ms - days * kMsPerDay;
    std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters on an era's final day:
    // doe 146096 gives 145999 / 365 = 399, where 146000 would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    Civil c{};
    // January and February belong to the March-based year before, so they get one year back.
    c.year = int(std::int64_t(yoe) + era * 400 + (m <= 2));
    c.month = int(m);
    c.day = int(d);
    c.hour = int(rest / 3600000);
    c.minute = int(rest / 60000 % 60);
    c.second = int(rest / 1000 % 60);
    c.ms = int(rest % 1000);
    return c;
}

bool validDate(int year, int month, int day) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked here before it indexes kDays below.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int max = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= max;
}

bool validTime(int hour, int minute, int second) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

Civil localCivil(std::int64_t ms) {
    // Floors like civilFromMs, which keeps the millisecond field in 0..999: ms = -1 gives secs -1
    // and 999 ms.
    std::int64_t secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    std::time_t t = std::time_t(secs);
    std::tm tm{};
    localtime_r(&t, &tm);
    Civil c{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,           tm.tm_hour,
            tm.tm_min,         tm.tm_sec,     int(ms - secs * 1000)};
    return c;
}

// Reads exactly `n` decimal digits at `pos`.
bool digits(std::string_view s, size_t& pos, size_t n, int& out) {
    // On failure neither pos nor out changes. Signs and blanks are not digits, so "+5" fails as a
    // two-digit field.
    if (pos + n > s.size()) return false;
    int v = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    pos += n;
    return true;
}

std::string gPattern = "dd.MM.yyyy HH:mm:ss";

std::optional<DateTime> parsePattern(std::string_view text, std::string_view pattern) {
    // Date fields start at -1 so that a pattern without a day, month or year token fails
    // validDate, while absent time tokens simply mean zero.
    int year = -1, month = -1, day = -1, hour = 0, minute = 0, second = 0;
    size_t p = 0, t = 0;
    while (p < pattern.size()) {
        // substr shortens itself at the pattern's end, so a lone trailing "d" matches no token and
        // is taken literally.
        auto token = [&](std::string_view tok) { return pattern.substr(p, tok.size()) == tok; };
        if (token("yyyy")) {
            if (!digits(text, t, 4, year)) return std::nullopt;
            p += 4;
        } else if (token("dd") || token("MM") || token("HH") || token("mm") || token("ss")) {
            int v;
            if (!digits(text, t, 2, v)) return std::nullopt;
            char c = pattern[p];
            (c == 'd' ? day : c == 'M' ? month : c == 'H' ? hour : c == 'm' ? minute : second) = v;
            p += 2;
        } else {
            if (t >= text.size() || text[t] != pattern[p]) return std::nullopt;
            ++p;
            ++t;
        }
    }
    // Text left over after the pattern is an error, as are impossible dates such as 30.02.
    if (t != text.size() || !validDate(year, month, day) || !validTime(hour, minute, second))
        return std::nullopt;
    return DateTime::fromLocal(year, month, day, hour, minute, second);
}

std::string formatPattern(const Civil& c, std::string_view pattern) {
    std::string out;
    size_t p = 0;
    char buf[8];
    while (p < pattern.size()) {
        auto token = [&](std::string_view tok) { return pattern.substr(p, tok.size()) == tok; };
        if (token("yyyy")) {
            std::snprintf(buf, sizeof buf, "%04d", c.year);
            out += buf;
            p += 4;
        } else if (token("dd") || token("MM") || token("HH") || token("mm") || token("ss")) {
            char k = pattern[p];
            int v = k == 'd'   ? c.day
                    : k == 'M' ? c.month
                    : k == 'H' ? c.hour
                    : k == 'm' ? c.minute
                               : c.second;
            std::snprintf(buf, sizeof buf, "%02d", v);
            out += buf;
            p += 2;
        } else {
            out += pattern[p++];
        }
    }
    return out;
}

}  // namespace

DateTime DateTime::now() {
    using namespace std::chrono;
    return DateTime(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// Adds the fields up without range checks, so hour 25 lands at 01:00 of the next day; the parsers
// validate first.
DateTime DateTime::fromUtc(int year, int month, int day, int hour, int minute, int second,
                           int millisecond) {
    std::int64_t days = daysFromCivil(year, unsigned(month), unsigned(day));
    return DateTime(days * kMsPerDay + std::int64_t(hour) * 3600000 + std::int64_t(minute) * 60000 +
                    std::int64_t(second) * 1000 + millisecond);
}

DateTime DateTime::fromLocal(int year, int month, int day, int hour, int minute, int second,
                             int millisecond) {
    // mktime re-reads the zone on every call (a stat of /etc/localtime), which dominated
    // catalogue decoding; localtime_r's offset at a first guess, then at the result, is enough.
    std::int64_t naive = fromUtc(year, month, day, hour, minute, second, 0).ms_ / 1000;
    auto offsetAt = [](std::int64_t t) {
        std::time_t tt = std::time_t(t);
        std::tm tm{};
        localtime_r(&tt, &tm);
        return std::int64_t(tm.tm_gmtoff);
    };
    // The first guess treats local time as if it were UTC and can fall on the wrong side of a
    // clock change. With +2 turning to +3 at 01:00 UTC, local 02:30 that day first gets +3, giving
    // 23:30 UTC; the offset there is +2, so the result is corrected to 00:30 UTC.
    std::int64_t off = offsetAt(naive);
    std::int64_t t = naive - off;
    std::int64_t off2 = offsetAt(t);
    if (off2 != off) t = naive - off2;
    return DateTime(t * 1000 + millisecond);
}

std::int64_t DateTime::unixSeconds() const {
    // Plain division would round -1500 ms to -1; this gives -2.
    return ms_ >= 0 ? ms_ / 1000 : -((-ms_ + 999) / 1000);
}

std::optional<DateTime> DateTime::parseIso(std::string_view s) {
    size_t p = 0;
    int year, month, day, hour = 0, minute = 0, second = 0, ms = 0;
    if (!digits(s, p, 4, year) || p >= s.size() || s[p++] != '-' || !digits(s, p, 2, month) ||
        p >= s.size() || s[p++] != '-' || !digits(s, p, 2, day))
        return std::nullopt;
    if (!validDate(year, month, day)) return std::nullopt;
    if (p < s.size() && (s[p] == 'T' || s[p] == 't' || s[p] == ' ')) {
        ++p;
        if (!digits(s, p, 2, hour) || p >= s.size() || s[p++] != ':' || !digits(s, p, 2, minute))
            return std::nullopt;
        if (p < s.size() && s[p] == ':') {
            ++p;
            if (!digits(s, p, 2, second)) return std::nullopt;
            if (p < s.size() && (s[p] == '.' || s[p] == ',')) {
                ++p;
                size_t start = p;
                // The scale runs 100, 10, 1, then 0, so digits past the third are consumed but add
                // nothing: ".5" is 500 ms and ".1239" is 123 ms.
                int scale = 100;
                while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
                    ms += (s[p] - '0') * scale;
                    scale /= 10;
                    ++p;
                }
                if (p == start) return std::nullopt;
            }
        }
        if (!validTime(hour, minute, second)) return std::nullopt;
    }
    if (p == s.size()) return fromLocal(year, month, day, hour, minute, second, ms);
    DateTime utc = fromUtc(year, month, day, hour, minute, second, ms);
    // From here the fields are taken as UTC, and a numeric zone is applied as a shift at the end.
    if ((s[p] == 'Z' || s[p] == 'z') && p + 1 == s.size()) return utc;
    if (s[p] != '+' && s[p] != '-') return std::nullopt;
    int sign = s[p++] == '-' ? -1 : 1;
    int zh, zm = 0;
    if (!digits(s, p, 2, zh)) return std::nullopt;
    if (p < s.size() && s[p] == ':') ++p;
    if (p < s.size() && !digits(s, p, 2, zm)) return std::nullopt;
    if (p != s.size() || zh > 23 || zm > 59) return std::nullopt;
    // Local time east of Greenwich is ahead, so a plus offset is subtracted: 12:00+03:00 is 09:00
    // UTC.
    return utc.addSeconds(-sign * (zh * 3600 + zm * 60));
}

std::optional<DateTime> DateTime::parseProgramForm(std::string_view text) {
    return parsePattern(text, "dd.MM.yyyy HH:mm:ss");
}

std::optional<DateTime> DateTime::parseGeneralForm(std::string_view text) {
    return parsePattern(text, gPattern);
}

std::optional<DateTime> DateTime::parse(std::string_view text) {
    // The order settles ambiguity: with a general pattern of "MM.dd.yyyy HH:mm:ss", "03.04.2024
    // 00:00:00" is still read as 3 April by the program's form.
    if (auto d = parseIso(text)) return d;
    if (auto d = parseProgramForm(text)) return d;
    return parseGeneralForm(text);
}

std::string DateTime::toProgramForm() const {
    return formatPattern(localCivil(ms_), "dd.MM.yyyy HH:mm:ss");
}

std::string DateTime::toGeneralForm() const {
    return formatPattern(localCivil(ms_), gPattern);
}

std::string DateTime::toIso() const {
    Civil c = civilFromMs(ms_);
    char buf[40];
    if (c.ms)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", c.year, c.month,
                      c.day, c.hour, c.minute, c.second, c.ms);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", c.year, c.month, c.day,
                      c.hour, c.minute, c.second);
    return buf;
}

void DateTime::setGeneralPattern(std::string pattern) {
    gPattern = std::move(pattern);
}

// The reference is to the live pattern, so a later setGeneralPattern changes what the caller sees.
const std::string& DateTime::generalPattern() {
    return gPattern;
}

}  // namespace engine
