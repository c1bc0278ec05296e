/*
 * Packs small archives with libzip into a scratch directory made for the test, reads them back
 * through ZipArchive, and compares the extraction report with what is really on the disk. The
 * archive sits in the scratch root and extraction goes to its "data" subdirectory, so anything
 * written beside "data" can be seen. The report separates two outcomes the tests rely on: an entry
 * that is passed over lands in `skipped` and extraction goes on, while an error stops it and fills
 * `error`. The table test for safeEntryTarget checks the name rules on their own, without an
 * archive.
 */
#include <gtest/gtest.h>

#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/zip/zip_archive.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// For a symlink, `data` holds the path the link points to; for a directory it is ignored. The
// flags come last and default to false, so {"cat.png", "PNGDATA"} is a plain file.
struct EntrySpec {
    std::string name;
    std::string data;
    bool symlink = false;
    bool directory = false;
};

// Writes an archive with libzip's own writer, so the reader meets real central directories.
void writeArchive(const fs::path& path, const std::vector<EntrySpec>& specs) {
    int code = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr);
    for (const auto& s : specs) {
        // Signed, because libzip reports a failed add as -1 and otherwise returns the new entry's
        // index.
        zip_int64_t idx;
        if (s.directory) {
            idx = zip_dir_add(za, s.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // The specs outlive zip_close, which is when libzip reads the data.
            zip_source_t* src = zip_source_buffer(za, s.data.data(), s.data.size(), 0);
            idx = zip_file_add(za, s.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        }
        ASSERT_GE(idx, 0) << s.name << ": " << zip_strerror(za);
        // A zip entry keeps its Unix mode in the upper 16 bits of the external attributes. The
        // mode 0120777 is 0xA1FF, which becomes 0xA1FF0000; the cast comes before the shift
        // because that value does not fit a signed int.
        if (s.symlink)
            zip_file_set_external_attributes(za, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // The archive reaches the disk only in this call. A failed ASSERT ends this helper but not the
    // calling test, so the callers assert again on the archive they open.
    ASSERT_EQ(zip_close(za), 0);
}

// Binary mode keeps the bytes as they are. A missing file and an empty one both give "", so a test
// for an empty file has to check that it exists as well.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ZipTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, and the test name does
        // the same for tests within one process.
        root_ = fs::temp_directory_path() /
                ("kelime-zip-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "data");
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

}  // namespace

TEST_F(ZipTest, ListsInOrderAndExtractsFilesReplacingOldOnes) {
    std::string big(3 << 20, '\0');
    // The first term repeats every 256 bytes and the second changes every 512, so neighbouring
    // blocks differ and a chunk written twice or out of place breaks the comparison.
    for (size_t i = 0; i < big.size(); ++i) big[i] = char((i * 31) ^ (i >> 9));
    writeArchive(root_ / "a.zip", {{"cat.png", "PNGDATA"},
                                   {"folder/", "", false, true},
                                   {"cat.mp3", big},
                                   {"empty.txt", ""}});
    // The temporary stream closes at the end of this statement, so the old file is complete before
    // the extraction that must replace it.
    std::ofstream(root_ / "data" / "cat.png") << "old picture";

    std::string error;
    auto archive = ZipArchive::open((root_ / "a.zip").string(), &error);
    ASSERT_TRUE(archive) << error;
    const auto& entries = archive->entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "cat.png");
    EXPECT_EQ(entries[0].size, 7u);
    EXPECT_TRUE(entries[1].isDirectory);
    EXPECT_EQ(entries[2].name, "cat.mp3");
    EXPECT_EQ(entries[2].size, big.size());
    EXPECT_FALSE(entries[2].isSymlink);

    ZipExtractReport report = archive->extractAll(root_ / "data");
    EXPECT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.extracted, 3);
    // A directory entry is skipped without being an error, and no folder is made for it.
    EXPECT_EQ(report.skipped, std::vector<std::string>{"folder/"});
    EXPECT_EQ(slurp(root_ / "data" / "cat.png"), "PNGDATA");
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 3 MiB.
    EXPECT_TRUE(slurp(root_ / "data" / "cat.mp3") == big);
    EXPECT_TRUE(fs::exists(root_ / "data" / "empty.txt"));
    EXPECT_FALSE(fs::exists(root_ / "data" / "folder"));
    size_t files = 0;
    for (auto& e : fs::directory_iterator(root_ / "data")) files += e.is_regular_file();
    EXPECT_EQ(files, 3u);  // no temporary file left beside them
}

TEST_F(ZipTest, HostileEntriesWriteNothingOutsideTheDirectory) {
    fs::path data = root_ / "data";
    std::string absolute = (root_ / "abs.txt").string();
    // Six entries must be skipped and only the last one written. "sub/../../up2.txt" starts inside
    // the directory but resolves to the scratch root, and the absolute name points there too, so a
    // wrong write would turn up in the walk below.
    writeArchive(root_ / "evil.zip", {{"../up.txt", "x"},
                                      {"sub/../../up2.txt", "x"},
                                      {absolute, "x"},
                                      {"..\\back.txt", "x"},
                                      {"C:drive.txt", "x"},
                                      {"link", "/etc/passwd", true},
                                      {"good.png", "ok"}});
    auto archive = ZipArchive::open((root_ / "evil.zip").string());
    ASSERT_TRUE(archive);
    ZipExtractReport report = archive->extractAll(data);
    EXPECT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.extracted, 1);
    EXPECT_EQ(report.skipped.size(), 6u);
    EXPECT_TRUE(archive->entries()[5].isSymlink);
    std::vector<std::string> everything;
    for (auto& e : fs::recursive_directory_iterator(root_))
        everything.push_back(fs::relative(e.path(), root_).string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(everything.begin(), everything.end());
    EXPECT_EQ(everything, (std::vector<std::string>{"data", "data/good.png", "evil.zip"}));
}

// A ".." component is refused even where the path would stay inside, as in "a/../b", while dots
// within a longer name ("a..b.png", "...") are ordinary. Backslashes and drive prefixes are
// refused on every platform, and so is a name such as "./" that leaves no file name.
TEST(SafeEntryTarget, RefusesNamesThatLeaveTheDirectory) {
    const fs::path dir = "/cache";
    struct Case {
        const char* name;
        const char* target;  // nullptr: refused
    } cases[] = {
        {"a.png", "/cache/a.png"},
        {"sub/a.png", "/cache/sub/a.png"},
        {"./a.png", "/cache/a.png"},
        {"a..b.png", "/cache/a..b.png"},
        {"...", "/cache/..."},
        {"", nullptr},
        {"..", nullptr},
        {"../a", nullptr},
        {"a/../b", nullptr},
        {"a/..", nullptr},
        {"/etc/passwd", nullptr},
        {"a\\b", nullptr},
        {"C:/x", nullptr},
        {"c:x", nullptr},
        {"./", nullptr},
    };
    for (const auto& c : cases) {
        auto t = safeEntryTarget(dir, c.name);
        if (c.target) {
            ASSERT_TRUE(t) << c.name;
            EXPECT_EQ(t->string(), c.target);
        } else {
            EXPECT_FALSE(t) << c.name << " -> " << (t ? t->string() : "");
        }
    }
}

TEST_F(ZipTest, ErrorsComeBackAsText) {
    std::string error;
    EXPECT_FALSE(ZipArchive::open((root_ / "missing.zip").string(), &error));
    EXPECT_NE(error.find("missing.zip"), std::string::npos) << error;
    std::ofstream(root_ / "not.zip") << "this is not an archive";
    // Emptied so that the text checked next can only come from the second failure.
    error.clear();
    EXPECT_FALSE(ZipArchive::open((root_ / "not.zip").string(), &error));
    EXPECT_FALSE(error.empty());

    // An entry under a folder the cache does not have stops extraction at that entry.
    writeArchive(root_ / "deep.zip", {{"a.png", "1"}, {"nofolder/b.png", "2"}, {"c.png", "3"}});
    auto archive = ZipArchive::open((root_ / "deep.zip").string());
    ASSERT_TRUE(archive);
    ZipExtractReport report = archive->extractAll(root_ / "data");
    EXPECT_FALSE(report.ok());
    EXPECT_NE(report.error.find("nofolder"), std::string::npos) << report.error;
    // The entry before the failing one still counts as extracted.
    EXPECT_EQ(report.extracted, 1);
    EXPECT_FALSE(fs::exists(root_ / "data" / "c.png"));
}

// A few kilobytes of archive must not become megabytes on the disk: entries are bounded by
// size and the whole by a ratio to the archive, and the entry that goes past a bound is not kept.
TEST_F(ZipTest, LimitsStopEntriesThatUnpackTooFar) {
    const std::string zeros(1 << 20, '\0');
    writeArchive(root_ / "bomb.zip", {{"a.png", "small"}, {"zeros.png", zeros}, {"c.png", "3"}});
    // The ratio case depends on this: 100 times less than 8000 bytes is under 800000, which the
    // 1048576 zeros must exceed.
    ASSERT_LT(fs::file_size(root_ / "bomb.zip"), 8000u);
    struct Case {
        const char* what;
        ZipLimits limits;
        const char* says;  // nullptr: everything extracts
    };
    // A bound of 0 is switched off rather than allowing nothing: both limited cases set one bound
    // to 0 and still keep a.png.
    const std::vector<Case> cases = {
        {"entry size", {64 * 1024, 0, {}, {}}, "limit of 65536"},
        {"ratio", {0, 100, {}, {}}, "times its size"},
        {"both roomy", {2 << 20, 1000, {}, {}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty directory, so `kept` shows that case alone.
        fs::remove_all(root_ / "data");
        fs::create_directories(root_ / "data");
        auto archive = ZipArchive::open((root_ / "bomb.zip").string());
        ASSERT_TRUE(archive);
        ZipExtractReport report = archive->extractAll(root_ / "data", c.limits);
        std::vector<std::string> kept;
        for (auto& e : fs::directory_iterator(root_ / "data"))
            kept.push_back(e.path().filename().string());
        std::sort(kept.begin(), kept.end());
        if (!c.says) {
            EXPECT_TRUE(report.ok()) << report.error;
            EXPECT_EQ(kept, (std::vector<std::string>{"a.png", "c.png", "zeros.png"}));
            continue;
        }
        EXPECT_NE(report.error.find(c.says), std::string::npos) << report.error;
        // zeros.png leaves no partial file, and c.png is missing because extraction stopped at the
        // entry before it.
        EXPECT_EQ(kept, std::vector<std::string>{"a.png"});
    }
}

TEST_F(ZipTest, NamesTheCallerRefusesAreSkipped) {
    writeArchive(root_ / "names.zip",
                 {{"kq4.json", "not a catalogue"}, {"./kq4.json", "again"}, {"kedi.png", "cat"}});
    auto archive = ZipArchive::open((root_ / "names.zip").string());
    ASSERT_TRUE(archive);
    std::vector<std::string> asked;
    ZipLimits limits;
    // The callback sees the cleaned name, so "./kq4.json" is asked about as "kq4.json" and cannot
    // slip past the comparison, while the report keeps the name as the archive spells it. The
    // lambda holds `asked` by reference, so that vector must outlive the extraction.
    limits.acceptName = [&](std::string_view name) {
        asked.emplace_back(name);
        return name != "kq4.json";
    };
    ZipExtractReport report = archive->extractAll(root_ / "data", limits);
    EXPECT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(asked, (std::vector<std::string>{"kq4.json", "kq4.json", "kedi.png"}));
    EXPECT_EQ(report.skipped, (std::vector<std::string>{"kq4.json", "./kq4.json"}));
    EXPECT_FALSE(fs::exists(root_ / "data" / "kq4.json"));
    EXPECT_TRUE(fs::exists(root_ / "data" / "kedi.png"));
}
