#pragma once
// A zip archive built in memory, as the content server's bulk archives are.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/file_util.h"

namespace kelime_test {

/// A zip archive in memory with the given entries (stored, names as given).
inline std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::filesystem::path tmp = std::filesystem::temp_directory_path() /
                                ("kelime-zip-" + std::to_string(::getpid()) + ".zip");
    std::filesystem::remove(tmp);
    int err = 0;
    zip_t* z = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(z, nullptr);
    std::vector<std::string> keep(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        keep[i] = entries[i].second;
        zip_source_t* src = zip_source_buffer(z, keep[i].data(), keep[i].size(), 0);
        EXPECT_GE(zip_file_add(z, entries[i].first.c_str(), src, ZIP_FL_ENC_UTF_8), 0);
    }
    EXPECT_EQ(zip_close(z), 0);
    auto bytes = engine::readFile(tmp.string());
    std::filesystem::remove(tmp);
    return bytes.value_or("");
}

}  // namespace kelime_test
