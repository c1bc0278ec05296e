// Zip archives extracted as the bulk download does: nothing may be written outside the target
// directory and no link may be followed, neither one in the archive nor one already in the
// target. The target starts with links to a directory and a file beside it.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/zip/zip_archive.h"
#include "fuzz/scratch.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::setStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto root = fuzz::scratchDir() / "zip";
    fs::remove_all(root);
    const auto target = root / "target", outside = root / "outside";
    fs::create_directories(target);
    fs::create_directories(outside);
    fuzz::writeFile(outside / "kept.txt", reinterpret_cast<const uint8_t*>("kept"), 4);
    fs::create_directory_symlink(outside, target / "dir");
    fs::create_symlink(outside / "kept.txt", target / "kept.txt");
    fs::create_symlink(outside / "new.txt", target / "a");
    const auto archive = root / "archive.zip";
    fuzz::writeFile(archive, data, size);

    std::string error;
    if (auto zip = engine::ZipArchive::open(archive.string(), &error)) {
        (void)zip->entries();
        (void)zip->extractAll(target);
    }

    // Beside the target: only the archive and the untouched outside directory.
    for (auto& e : fs::directory_iterator(root))
        if (e.path() != target && e.path() != outside && e.path() != archive)
            fuzz::finding("a file was written beside the target directory");
    int outsideFiles = 0;
    for (auto& e : fs::recursive_directory_iterator(outside)) {
        (void)e;
        ++outsideFiles;
    }
    if (outsideFiles != 1 || fs::file_size(outside / "kept.txt") != 4)
        fuzz::finding("extraction wrote through a link");
    // Inside: regular files, the links set up here, and directories only if they were there.
    for (auto& e : fs::recursive_directory_iterator(target)) {
        const auto st = fs::symlink_status(e.path());
        if (fs::is_symlink(st)) {
            const auto name = e.path().filename();
            if (e.path().parent_path() != target ||
                (name != "dir" && name != "kept.txt" && name != "a"))
                fuzz::finding("extraction made a link");
        } else if (!fs::is_regular_file(st)) {
            fuzz::finding("extraction made something other than a file");
        }
    }
    return 0;
}
