#include "engine/json/json_reader.h"

namespace engine::json::detail {

std::string formatFailure(std::string_view rootPath, const Failure& f) {
    std::string path(rootPath);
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

simdjson::ondemand::parser& parserForDepth(int depth) {
    thread_local std::vector<std::unique_ptr<simdjson::ondemand::parser>> parsers;
    while (int(parsers.size()) <= depth)
        parsers.push_back(std::make_unique<simdjson::ondemand::parser>());
    return *parsers[size_t(depth)];
}

int& decodeDepth() {
    thread_local int depth = 0;
    return depth;
}

}  // namespace engine::json::detail
