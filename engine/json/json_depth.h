#pragma once
// A nesting limit shared by every JSON reader: nothing the program reads nests deeper than a few
// levels, and a crafted file a million brackets deep must be an error, not a stack overflow.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::json {

/// Deepest nesting of arrays and objects any reader accepts.
inline constexpr int kMaxDepth = 64;

/// True when no array or object in `text` nests deeper than `limit` (brackets inside strings
/// do not count). One pass, no recursion, whatever the text holds.
bool nestingWithin(std::string_view text, int limit = kMaxDepth);

/// Parses `text` with nlohmann after the nesting check. A discarded value on failure, with the
/// reason in `error` (if given). Never throws.
nlohmann::json parseLimited(std::string_view text, std::string* error = nullptr,
                            int limit = kMaxDepth);

}  // namespace engine::json
