/*
 * Converts between two textual date formats and a count of seconds since 1970-01-01, with no time
 * zone applied. Both parsers check the fixed layout, read the fields with digits() and leave the
 * range checks to make(), so text that does not fit gives an empty result. The formatters go the
 * other way through civilFromDays(), and the game format is cut out of the ISO text.
 */
#include "tools/content-server/dates.h"

#include <cstdio>

namespace kelime::tools {

namespace {

// Howard Hinnant's days-from-civil: exact for the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last. 1970-01-01 is thus day 306 of
    // year 1969: era 4, day 135080 of that era, and 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // The corrections remove leap days before dividing. On the last day of an era, 146096, they
    // give 145999 / 365 = 399, where the plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = int(std::int64_t(yoe) + era * 400 + (m <= 2));
}

bool digits(std::string_view text, std::size_t pos, std::size_t count, int& out) {
    // Checked before any character is read. Signs and spaces are refused too, so the result is
    // never negative.
    if (pos + count > text.size()) return false;
    out = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

unsigned daysInMonth(int y, int m) {
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

std::optional<CivilSeconds> make(int y, int mo, int d, int h, int mi, int s) {
    // The month is tested before daysInMonth() uses it as an index.
    if (mo < 1 || mo > 12 || d < 1 || unsigned(d) > daysInMonth(y, mo) || h > 23 || mi > 59 ||
        s > 59)
        return std::nullopt;
    return daysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + s;
}

}  // namespace

std::optional<CivilSeconds> parseGameDate(std::string_view text) {
    std::string normal;
    normal.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            normal += ' ';
        } else if (text.compare(i, 3, "%20") == 0) {
            normal += ' ';
            // Together with the loop's own step this skips all three characters of "%20".
            i += 2;
        } else {
            normal += text[i];
        }
    }
    // dd.MM.yyyy HH:mm:ss
    int d, mo, y, h, mi, s;
    // The length test comes first, so the fixed positions after it exist.
    if (normal.size() != 19 || normal[2] != '.' || normal[5] != '.' || normal[10] != ' ' ||
        normal[13] != ':' || normal[16] != ':')
        return std::nullopt;
    if (!digits(normal, 0, 2, d) || !digits(normal, 3, 2, mo) || !digits(normal, 6, 4, y) ||
        !digits(normal, 11, 2, h) || !digits(normal, 14, 2, mi) || !digits(normal, 17, 2, s))
        return std::nullopt;
    return make(y, mo, d, h, mi, s);
}

std::optional<CivilSeconds> parseIsoDate(std::string_view text) {
    int y, mo, d, h, mi, s;
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    if (!digits(text, 0, 4, y) || !digits(text, 5, 2, mo) || !digits(text, 8, 2, d) ||
        !digits(text, 11, 2, h) || !digits(text, 14, 2, mi) || !digits(text, 17, 2, s))
        return std::nullopt;
    std::size_t i = 19;
    if (i < text.size() && text[i] == '.') {
        ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (i == start) return std::nullopt;
    }
    if (i < text.size() && text[i] == 'Z') ++i;
    // Anything left over is refused, including an offset such as "+03:00". A fraction is accepted
    // but dropped.
    if (i != text.size()) return std::nullopt;
    return make(y, mo, d, h, mi, s);
}

std::string formatIsoDate(CivilSeconds t) {
    // Rounds down for times before 1970: -1 gives day -1 and 86399 remaining seconds,
    // 1969-12-31T23:59:59.
    std::int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    std::int64_t rest = t - days * 86400;
    int y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", y, m, d, int(rest / 3600),
                  int(rest / 60 % 60), int(rest % 60));
    return buf;
}

std::string formatGameDate(CivilSeconds t) {
    std::string iso = formatIsoDate(t);
    // The positions rely on a four-digit year: "2024-03-05T10:20:30" becomes "05.03.2024
    // 10:20:30".
    return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4) + " " +
           iso.substr(11);
}

}  // namespace kelime::tools
