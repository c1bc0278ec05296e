/*
 * Keeps one process-wide culture and formats numbers with it. setCulture replaces the shared copy
 * and DateTime's pattern together, without a lock, so it must not run while another thread
 * formats.
 */
#include "game/cache/culture.h"

#include <cmath>
#include <cstdint>

#include "engine/json/date_time.h"

namespace game {

namespace {

const Culture kCultures[] = {
    {"tr-TR", ",", ".", "dd.MM.yyyy HH:mm:ss"},
    {"en-US", ".", ",", "MM/dd/yyyy HH:mm:ss"},
    {"invariant", ".", ",", "MM/dd/yyyy HH:mm:ss"},
};

Culture& current() {
    static Culture c = kCultures[0];
    return c;
}

}  // namespace

const Culture& currentCulture() {
    return current();
}

bool setCulture(std::string_view name) {
    for (const Culture& c : kCultures)
        if (c.name == name) {
            current() = c;
            engine::DateTime::setGeneralPattern(c.dateTimePattern);
            return true;
        }
    return false;
}

std::string formatOneDecimal(double value) {
    const Culture& c = current();
    bool negative = value < 0;
    // Rounding whole tenths lets a carry reach the whole part: 9.96 becomes 100 tenths and prints
    // as "10,0" in Turkish.
    double tenths = std::round(std::fabs(value) * 10.0);
    // Above 2^63 tenths there is nothing sensible to print digit by digit.
    if (!(tenths < 9.2e18)) tenths = 9.2e18;
    // The negated comparison above also catches NaN, so this cast stays in range.
    auto t = static_cast<std::uint64_t>(tenths);
    std::string whole = std::to_string(t / 10);
    std::string grouped;
    int n = static_cast<int>(whole.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) grouped += c.groupSeparator;
        grouped += whole[i];
    }
    // The sign depends on the rounded value, so -0.04 prints without a minus.
    std::string out = negative && t != 0 ? "-" : "";
    return out + grouped + c.decimalSeparator + std::to_string(t % 10);
}

}  // namespace game
