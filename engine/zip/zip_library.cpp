/*
 * Fills a table of libzip function pointers at run time and keeps one shared copy for the process.
 * system and systemError both go through systemLibrary, so whichever is called first does the
 * loading, and the other sees the same outcome.
 */
#include "engine/zip/zip_library.h"

#include "engine/core/log.h"
#include "engine/platform/dynamic_library.h"

namespace engine {

std::optional<ZipLibrary> ZipLibrary::load(const std::vector<std::string>& names,
                                           std::string* why) {
    DynamicLibrary lib(names);
    ZipLibrary f{};
    lib.find(f.zip_open, "zip_open");
    lib.find(f.zip_discard, "zip_discard");
    lib.find(f.zip_error_init_with_code, "zip_error_init_with_code");
    lib.find(f.zip_error_strerror, "zip_error_strerror");
    lib.find(f.zip_error_fini, "zip_error_fini");
    lib.find(f.zip_strerror, "zip_strerror");
    lib.find(f.zip_get_num_entries, "zip_get_num_entries");
    lib.find(f.zip_stat_init, "zip_stat_init");
    lib.find(f.zip_stat_index, "zip_stat_index");
    lib.find(f.zip_file_get_external_attributes, "zip_file_get_external_attributes");
    lib.find(f.zip_fopen_index, "zip_fopen_index");
    lib.find(f.zip_fread, "zip_fread");
    lib.find(f.zip_fclose, "zip_fclose");
    lib.find(f.zip_file_strerror, "zip_file_strerror");
    // Checked once, after all the lookups, so a table with a gap in it is never returned.
    const std::string reason = lib.problem("libzip");
    if (why) *why = reason;
    if (reason.empty()) return f;
    log::error("zip: " + reason + "; no archive can be read");
    return std::nullopt;
}

namespace {

struct System {
    std::optional<ZipLibrary> lib;
    std::string error;
};

// Never destroyed: an extraction still running on another thread at exit may call into it.
const System& systemLibrary() {
    // A function-local static is initialized once even when threads race for it. A failure is kept
    // too: later calls do not try again.
    static const System* s = [] {
        auto* out = new System;
        out->lib = ZipLibrary::load({"libzip.so.4"}, &out->error);
        return out;
    }();
    return *s;
}

}  // namespace

const ZipLibrary* ZipLibrary::system() {
    const System& s = systemLibrary();
    // The pointer stays valid until the process ends, so an archive can hold a reference to the
    // table.
    return s.lib ? &*s.lib : nullptr;
}

const std::string& ZipLibrary::systemError() {
    return systemLibrary().error;
}

}  // namespace engine
