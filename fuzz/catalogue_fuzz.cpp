// The catalogue text through both decoders: the record reader and the dictionary decoder.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/core/log.h"
#include "fuzz/scratch.h"
#include "game/catalogue/firebase_controller.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::setStderrEnabled(false);
    return 0;
}

namespace {

// Nesting depth of JSON text, strings skipped. The dictionary decoder is handed trees that a
// depth-limited reader made, so deeper text goes to the record reader only.
int depthOf(std::string_view json) {
    int depth = 0, most = 0;
    bool inString = false;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            most = std::max(most, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return most;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using game::firebaseController;
    const auto json = fuzz::text(data, size);
    std::string error;
    if (!firebaseController::decodeProje(json, &error) && error.empty())
        fuzz::finding("a catalogue that does not decode gave no reason");

    if (depthOf(json) > 64) return 0;
    auto tree = nlohmann::ordered_json::parse(json, nullptr, false);
    if (tree.is_discarded() || !tree.is_object()) return 0;
    firebaseController::Dictionary dict;
    for (auto& [k, v] : tree.items()) dict.emplace(k, v);
    static firebaseController controller;
    try {
        (void)controller.parseProje(dict);
    } catch (const firebaseController::ParseError&) {
    }
    return 0;
}
