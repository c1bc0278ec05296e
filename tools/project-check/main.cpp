// kelime-check: checks a publisher's project directory before it goes to the tablets.
#include <unistd.h>
#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/project-check/project_check.h"

namespace {

constexpr const char* kUsage =
    "usage: kelime-check [--json] [--max-media-mib N] [--dictionary FILE] PROJECT_DIR\n"
    "       kelime-check [--json] [--max-media-mib N] --server URL --project-id ID\n"
    "  PROJECT_DIR       a project in the content server's layout (catalogue.json, archives.json,\n"
    "                    media/, archives/)\n"
    "  --server URL      a content server to fetch the project from, as a first start does\n"
    "  --project-id ID   the project to ask it for\n"
    "  --json            the report as JSON\n"
    "  --max-media-mib N largest picture or sound the tablets download, MiB (32)\n"
    "  --dictionary FILE the on-device recognizer's pronunciation dictionary, for the words of\n"
    "                    voice answers (default: the en-us model's, when installed)\n"
    "exit status: 0 no faults, 1 faults found, 2 bad usage\n";

}  // namespace

// Checks either a local directory or a project fetched from a server. The second case downloads
// into a temporary directory and sets `root` to it, so both go through the same checkProject()
// call.
int main(int argc, char** argv) {
    bool json = false;
    kelime::tools::CheckOptions options;
    std::string root, server, projectId;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--json") {
            json = true;
        } else if (a == "--max-media-mib" && i + 1 < argc) {
            char* end = nullptr;
            double n = std::strtod(argv[++i], &end);
            // An empty text leaves `n` at 0 and fails the third test. That test is written as !(n
            // > 0) so that NaN fails as well. The upper limit keeps the product small: 4096 MiB is
            // 4294967296 bytes, and 0.5 gives 524288.
            if (!end || *end || !(n > 0) || n > 4096) {
                std::cerr << "kelime-check: --max-media-mib needs a number above 0, at most 4096\n";
                return 2;
            }
            options.maxMediaBytes = std::uint64_t(n * 1024 * 1024);
        } else if (a == "--dictionary" && i + 1 < argc) {
            options.dictionary = argv[++i];
        } else if (a == "--server" && i + 1 < argc) {
            server = argv[++i];
        } else if (a == "--project-id" && i + 1 < argc) {
            projectId = argv[++i];
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (!a.empty() && a[0] != '-' && root.empty()) {
            root = a;
        } else {
            // Also reached by an option whose value is missing, because its branch asks for i + 1
            // < argc, and by a second directory, because `root` is already set.
            std::cerr << "kelime-check: unknown argument " << a << "\n" << kUsage;
            return 2;
        }
    }
    // Exactly one of directory and server must be given, and the project id must come with the
    // server or not at all.
    if (root.empty() == server.empty() || server.empty() != projectId.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    std::filesystem::path fetched;
    if (!server.empty()) {
        // A writable array, since mkdtemp() replaces the X characters in place with the name it
        // made.
        char dir[] = "/tmp/kelime-check-XXXXXX";
        if (!::mkdtemp(dir)) {
            std::cerr << "kelime-check: cannot make a temporary directory\n";
            return 2;
        }
        fetched = dir;
        root = fetched.string();
        std::string error;
        if (!kelime::tools::fetchProject(server, projectId, fetched, options, &error)) {
            std::cerr << "kelime-check: " << error << "\n";
            std::filesystem::remove_all(fetched);
            return 1;
        }
    }
    if (options.dictionary.empty()) options.dictionary = kelime::tools::defaultDictionary();
    auto report = kelime::tools::checkProject(root, options);
    // `fetched` is set only in server mode, and this test is what keeps the publisher's own
    // directory from being deleted. The copy is gone before printing, so both output forms must
    // work from `report` alone.
    if (!fetched.empty()) std::filesystem::remove_all(fetched);
    if (json)
        std::cout << kelime::tools::toJson(report).dump(1) << "\n";
    else
        std::cout << kelime::tools::formatTable(report);
    return report.clean() ? 0 : 1;
}
