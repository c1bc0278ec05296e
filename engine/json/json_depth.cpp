/*
 * Counts open brackets in one scan and hands the text to nlohmann only if the count stays within
 * the limit; a refusal and a parse exception both come back as a discarded value.
 */
#include "engine/json/json_depth.h"

namespace engine::json {

bool nestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so an escaped quote does not end the string and expose
            // later brackets to the count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

nlohmann::json parseLimited(std::string_view text, std::string* error, int limit) {
    if (!nestingWithin(text, limit)) {
        if (error) *error = "nested deeper than " + std::to_string(limit) + " levels";
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
}

}  // namespace engine::json
