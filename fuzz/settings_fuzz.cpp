// settings.json as the program finds it at start: opened, read, changed and written back. The
// file written back stays in proportion to the one read and opens again to the same values.
#include <cstddef>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "fuzz/scratch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::setStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto dir = fuzz::scratchDir() / "settings";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto path = dir / "settings.json";
    fuzz::writeFile(path, data, size);

    engine::Settings store;
    store.open(path.string());
    const int first = store.getInt("ilkGiriskq4", 0);
    (void)store.getString("jsonUpdateDate");
    (void)store.getFloat("selectPlugin");
    store.setInt("kq4IlkGiris", 1);
    store.setString("kq4Ses", "sesAcik");

    std::error_code ec;
    const auto written = std::filesystem::file_size(path, ec);
    // Every byte read may come back escaped (\u00XX), plus the two keys set here.
    if (!ec && written > 6 * size + 4096) fuzz::finding("settings rewritten far larger than read");

    engine::Settings again;
    if (!again.open(path.string())) fuzz::finding("the settings file written does not open");
    if (again.getInt("ilkGiriskq4", 0) != first || again.getInt("kq4IlkGiris") != 1 ||
        again.getString("kq4Ses") != "sesAcik")
        fuzz::finding("settings changed across a write and a read");
    return 0;
}
