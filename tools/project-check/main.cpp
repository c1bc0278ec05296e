// kelime-check: checks a publisher's project directory before it goes to the tablets.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/project-check/project_check.h"

namespace {

constexpr const char* kUsage =
    "usage: kelime-check [--json] [--max-media-mib N] PROJECT_DIR\n"
    "  PROJECT_DIR       a project in the content server's layout (catalogue.json, archives.json,\n"
    "                    media/, archives/)\n"
    "  --json            the report as JSON\n"
    "  --max-media-mib N largest picture or sound the tablets download, MiB (32)\n"
    "exit status: 0 no faults, 1 faults found, 2 bad usage\n";

}  // namespace

int main(int argc, char** argv) {
    bool json = false;
    kelime::tools::CheckOptions options;
    std::string root;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--json") {
            json = true;
        } else if (a == "--max-media-mib" && i + 1 < argc) {
            char* end = nullptr;
            double n = std::strtod(argv[++i], &end);
            if (!end || *end || !(n > 0) || n > 4096) {
                std::cerr << "kelime-check: --max-media-mib needs a number above 0, at most 4096\n";
                return 2;
            }
            options.maxMediaBytes = std::uint64_t(n * 1024 * 1024);
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (!a.empty() && a[0] != '-' && root.empty()) {
            root = a;
        } else {
            std::cerr << "kelime-check: unknown argument " << a << "\n" << kUsage;
            return 2;
        }
    }
    if (root.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    auto report = kelime::tools::checkProject(root, options);
    if (json)
        std::cout << kelime::tools::toJson(report).dump(1) << "\n";
    else
        std::cout << kelime::tools::formatTable(report);
    return report.clean() ? 0 : 1;
}
