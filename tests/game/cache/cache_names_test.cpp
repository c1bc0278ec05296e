// Which names from the server may become files in the flat cache directory.
#include "game/cache/cache_names.h"

#include <gtest/gtest.h>

using namespace game;

// Only the exact names "." and ".." are refused, so "..kedi.png" passes. A reserved name is
// matched in any letter case, yet "kq4" and "kq4.json.png" pass.
TEST(CacheNames, MediaNamesAreNeverPathsNorTheGamesOwnFiles) {
    struct Case {
        const char* name;
        bool media;
    } cases[] = {
        {"kedi.png", true},
        {"a b.mp3", true},
        {"kq4.json.png", true},
        {"kq4", true},
        {"..kedi.png", true},
        {"", false},
        {".", false},
        {"..", false},
        {"sub/kedi.png", false},
        {"sub\\kedi.png", false},
        {"kq4.json", false},
        {"kq4offline.json", false},
        {"kq4LastUpdate.json", false},
        {"KQ4.JSON", false},
        {"kq4lastupdate.json", false},
        {"kq4.json.tmp-a1B2c3", false},
        {"kedi.png.part-XyZ123", false},
        {"a.zip.PART-000000", false},
    };
    // EXPECT lets the loop go on after a mismatch, and the streamed name tells which row failed.
    for (const auto& c : cases) EXPECT_EQ(isMediaFileName(c.name), c.media) << c.name;
}
