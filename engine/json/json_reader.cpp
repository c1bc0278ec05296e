/*
 * Turns a failed decode into its error text; fail returns false so that readers can record a
 * message and unwind in one statement.
 */
#include "engine/json/json_reader.h"

namespace engine::json::detail {

std::string formatFailure(std::string_view rootPath, const Failure& f) {
    std::string path(rootPath);
    // Segments arrive innermost first: "[2]", "units" under root "ek" becomes "ek.units[2]".
    for (auto it = f.segments.rbegin(); it != f.segments.rend(); ++it) {
        if (!path.empty() && (*it)[0] != '[') path += '.';
        path += *it;
    }
    if (path.empty()) return f.message;
    return path + ": " + f.message;
}

bool fail(Failure& f, std::string message) {
    f.message = std::move(message);
    return false;
}

bool failSimd(Failure& f, simdjson::error_code code) {
    return fail(f, std::string("invalid JSON (") + simdjson::error_message(code) + ")");
}

}  // namespace engine::json::detail
