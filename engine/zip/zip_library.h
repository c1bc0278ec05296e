#pragma once
// libzip opened when the first archive is, instead of by the dynamic linker at program start:
// it brings the whole of libcrypto and libbz2 with it, and archives are only read by the bulk
// download, long after the first frame. The table holds the functions ZipArchive calls; without
// the library (or one of them) every archive fails to open with the reason.
#include <zip.h>

#include <optional>
#include <string>
#include <vector>

namespace engine {

/// libzip's functions, by their names.
struct ZipLibrary {
    decltype(&::zip_open) zip_open;
    decltype(&::zip_discard) zip_discard;
    decltype(&::zip_error_init_with_code) zip_error_init_with_code;
    decltype(&::zip_error_strerror) zip_error_strerror;
    decltype(&::zip_error_fini) zip_error_fini;
    decltype(&::zip_strerror) zip_strerror;
    decltype(&::zip_get_num_entries) zip_get_num_entries;
    decltype(&::zip_stat_init) zip_stat_init;
    decltype(&::zip_stat_index) zip_stat_index;
    decltype(&::zip_file_get_external_attributes) zip_file_get_external_attributes;
    decltype(&::zip_fopen_index) zip_fopen_index;
    decltype(&::zip_fread) zip_fread;
    decltype(&::zip_fclose) zip_fclose;
    decltype(&::zip_file_strerror) zip_file_strerror;

    /// Opens the first of `names` (SONAMEs or paths) that loads and looks every function up;
    /// nullopt when any of it is missing, with the reason in `why` ("cannot open libzip (...)"
    /// or "cannot use libzip (NAME lacks ...)").
    static std::optional<ZipLibrary> load(const std::vector<std::string>& names,
                                          std::string* why = nullptr);
    /// libzip.so.4, opened at the first call from any thread; nullptr when it cannot be, and
    /// systemError() says why.
    static const ZipLibrary* system();
    /// Why system() is null; empty when it is not.
    static const std::string& systemError();
};

}  // namespace engine
