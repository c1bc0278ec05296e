#pragma once
// The device culture the game formats numbers and dates with. One setting for both: the number
// format of size texts and the general date-and-time form of stored dates. Default Turkish
// ("150,0 MB", "23.12.2026 11:17:41").
#include <string>
#include <string_view>

namespace game {

struct Culture {
    /// "tr-TR", "en-US" or "invariant".
    std::string name;
    /// Between the whole part and the decimals ("," in Turkish).
    std::string decimalSeparator;
    /// Between groups of three digits ("." in Turkish).
    std::string groupSeparator;
    /// The general date-and-time pattern handed to engine::DateTime.
    std::string dateTimePattern;
};

/// The culture in use. Game thread (set once at start-up, before any worker runs).
const Culture& currentCulture();
/// Switches the culture by name and sets DateTime's general pattern with it. Unknown names keep
/// the current culture and return false.
bool setCulture(std::string_view name);

/// `value` with exactly one decimal digit (half away from zero) and digit grouping in the
/// current culture: 1234.56 gives "1.234,6" in Turkish. Any thread once the culture is set.
std::string formatOneDecimal(double value);

}  // namespace game
