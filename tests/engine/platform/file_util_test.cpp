/*
 * Exercises the file helpers on a real temporary directory that is fresh for each test. Writes are
 * judged by what is left on disk: the target holds either its old content or the whole new one,
 * and the directory listing shows no stray temporary file. Failures are provoked through the
 * operating system, by a file size limit, a parent that is not a directory and missing
 * permissions. Those process-wide and directory settings must be put back before the test ends.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "engine/platform/file_util.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
class FileUtilTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = (fs::temp_directory_path() /
                ("kelime-files-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                   .string();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string dir_;
};
}  // namespace

TEST_F(FileUtilTest, AtomicWriteReplacesWholeAndHelpersSeeIt) {
    std::string target = dir_ + "/kq4.json";
    EXPECT_FALSE(fileExists(target));
    EXPECT_EQ(fileSize(target), -1);
    EXPECT_EQ(readFile(target), std::nullopt);
    // Longer than the next content on purpose: a write over the old bytes in place would leave a
    // tail behind.
    ASSERT_TRUE(writeFileAtomic(target, "first version, longer than the second"));
    // The length is passed because the text holds a zero byte, at which a plain C string would end
    // after "a".
    std::string binary("a\0b\xff", 4);
    ASSERT_TRUE(writeFileAtomic(target, binary));
    EXPECT_EQ(readFile(target), binary);
    EXPECT_EQ(fileSize(target), 4);
    EXPECT_TRUE(fileExists(target));
    ASSERT_TRUE(writeFileAtomic(dir_ + "/empty", ""));
    EXPECT_EQ(readFile(dir_ + "/empty"), "");
    // The names come without their directory and in sorted order, though kq4.json was made first.
    EXPECT_EQ(listDir(dir_), (std::vector<std::string>{"empty", "kq4.json"}));
    EXPECT_FALSE(fileExists(dir_));
    EXPECT_EQ(readFile(dir_), std::nullopt);
    EXPECT_TRUE(removeFile(target));
    // Removing a file that is already gone counts as success.
    EXPECT_TRUE(removeFile(target));
    EXPECT_EQ(listDir(dir_), std::vector<std::string>{"empty"});
    EXPECT_TRUE(listDir(dir_ + "/nowhere").empty());
}

TEST_F(FileUtilTest, FailedWriteLeavesTheTargetIntact) {
    std::string target = dir_ + "/kq4LastUpdate.json";
    ASSERT_TRUE(writeFileAtomic(target, "old"));

    // A file size limit makes the temporary file's write fail part-way, even for root.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write return an error that the helper can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, since an unprivileged process could not raise a lowered hard
    // limit again. Of the 4096 bytes below, at most 16 fit.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    FileResult r = writeFileAtomic(target, std::string(4096, 'n'));
    // Put back before the checks, so that output the test program writes to a file is not cut
    // short too.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find(target), std::string::npos) << r.error;
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(listDir(dir_), std::vector<std::string>{"kq4LastUpdate.json"});

    // A temporary file that cannot be created at all: the parent is a file.
    FileResult noDir = writeFileAtomic(target + "/inside", "x");
    EXPECT_FALSE(noDir.ok());
    EXPECT_EQ(readFile(target), "old");

    // Root passes permission checks regardless of the mode bits, so this part would fail for it.
    if (geteuid() != 0) {
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(writeFileAtomic(target, "new").ok());
        // Without write permission on the directory, TearDown could not delete what is in it.
        fs::permissions(dir_, fs::perms::owner_all);
        EXPECT_EQ(readFile(target), "old");
    }
}

TEST_F(FileUtilTest, UnflushedWritesReplaceWholeAndAGroupFlushReportsAMissingFile) {
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) {
        paths.push_back(dir_ + "/m" + std::to_string(i) + ".png");
        ASSERT_TRUE(writeFileReplacing(paths.back(), "old"));
        ASSERT_TRUE(writeFileReplacing(paths.back(), "picture " + std::to_string(i)));
    }
    EXPECT_TRUE(flushFiles(paths));
    EXPECT_EQ(readFile(paths[7]), "picture 7");
    EXPECT_EQ(listDir(dir_).size(), paths.size());  // no temporary file beside them
    // This path was never written. One missing file makes the whole group flush fail, and the
    // error names it.
    paths.push_back(dir_ + "/gone.png");
    auto r = flushFiles(paths);
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("gone.png"), std::string::npos) << r.error;
    EXPECT_FALSE(writeFileReplacing(dir_ + "/no/such/dir/x.png", "x"));
}
