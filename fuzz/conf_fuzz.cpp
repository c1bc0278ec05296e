// kelime.conf lines, and the same lines as command-line words: bad values are warnings or usage
// errors, never undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "app/options.h"
#include "fuzz/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::text(data, size));
    Options opts;
    std::vector<std::string> warnings;
    applyConfigFile(text, opts, {}, warnings);

    // Each line "key = value" also as "--key value" on a command line.
    std::vector<std::string> words{"kelime"};
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line) && words.size() < 64) {
        auto eq = line.find('=');
        words.push_back("--" + line.substr(0, eq));
        if (eq != std::string::npos) words.push_back(line.substr(eq + 1));
    }
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    Options cli;
    (void)parseOptions(int(words.size()), argv.data(), cli);
    return 0;
}
