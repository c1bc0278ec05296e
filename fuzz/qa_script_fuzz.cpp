// QA scripts: any text parses to commands or to an error naming its line.
#include <cstddef>
#include <cstdint>

#include "engine/automation/script.h"
#include "fuzz/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = engine::parseScript(std::string(fuzz::text(data, size)));
    if (!parsed.error.empty() && parsed.error.find("line") == std::string::npos)
        fuzz::finding("a bad script's error does not name its line");
    return 0;
}
