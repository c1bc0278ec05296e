/*
 * Reads, writes, flushes and lists files with POSIX calls, reporting failure through return
 * values. Both writers share writeWhole(), which fills a temporary file and renames it over the
 * target; they differ only in whether it flushes to disk. Files written without a flush can be
 * passed as a group to flushFiles(), which syncs the contents before the directories that name
 * them.
 */
#include "engine/platform/file_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

namespace engine {

namespace {

std::string describe(const char* what, const std::string& path, int err) {
    return std::string(what) + " " + path + ": " + std::strerror(err);
}

// Gives "a/b" for "a/b/c", "/" for "/c" and "." for a bare name, so the result is never empty.
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

namespace {

FileResult writeWhole(const std::string& path, std::string_view bytes, bool durable) {
    // The temporary file sits beside the target because rename() cannot move a file across file
    // systems.
    std::string temp = path + ".tmp-XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return {describe("cannot create a temporary file for", path, errno)};
    // mkostemp() creates the file for its owner only, and the rename would carry that mode over to
    // the target.
    fchmod(fd, 0644);
    const char* p = bytes.data();
    size_t left = bytes.size();
    int err = 0;
    while (left > 0) {
        // write() may take fewer bytes than asked, so the loop advances by what was taken; a call
        // interrupted by a signal is retried.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    // The contents must reach the disk before the rename, or a crash could leave the new name on
    // incomplete data.
    if (!err && durable && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(temp.c_str());
        return {describe("cannot write", path, err)};
    }
    if (!durable) return {};
    // The rename is only durable once the directory entry itself reaches the disk.
    int dirFd = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

}  // namespace

FileResult writeFileAtomic(const std::string& path, std::string_view bytes) {
    return writeWhole(path, bytes, true);
}

FileResult writeFileReplacing(const std::string& path, std::string_view bytes) {
    return writeWhole(path, bytes, false);
}

FileResult flushFiles(const std::vector<std::string>& paths) {
    std::mutex mutex;
    FileResult first;
    auto note = [&](FileResult r) {
        std::lock_guard lock(mutex);
        if (first.ok()) first = std::move(r);
    };
    auto flushOne = [&](const std::string& path, bool directory) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
        if (fd < 0) return note({describe("cannot open", path, errno)});
        if ((directory ? ::fsync(fd) : ::fdatasync(fd)) != 0)
            note({describe("cannot flush", path, errno)});
        ::close(fd);
    };
    // Flushes issued together share the file system's journal commits, so a group costs about
    // one flush rather than one per file.
    const size_t threads = std::min<size_t>(paths.size(), 8);
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // The atomic counter hands out each index once. With 3 paths and 3 threads it ends at
            // 6, as each thread stops on its first index past the end.
            for (size_t i; (i = next.fetch_add(1)) < paths.size();) flushOne(paths[i], false);
        });
    for (auto& t : pool) t.join();
    std::vector<std::string> dirs;
    for (const auto& p : paths) dirs.push_back(directoryOf(p));
    std::sort(dirs.begin(), dirs.end());
    // unique() only drops equal neighbours, hence the sort before it.
    dirs.erase(std::unique(dirs.begin(), dirs.end()), dirs.end());
    for (const auto& d : dirs) flushOne(d, true);
    return first;
}

std::optional<std::string> readFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    out.resize(size_t(st.st_size));
    size_t got = 0;
    for (;;) {
        // A full buffer grows before the next read, since a zero-length read would return 0 and
        // pass for the end of the file. A 100-byte file fills 100 bytes, grows to 65636, reads 0
        // and is trimmed back to 100.
        if (got == out.size()) out.resize(out.size() + 64 * 1024);
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    out.resize(got);
    return out;
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::int64_t fileSize(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return std::int64_t(st.st_size);
}

bool removeFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    ::closedir(d);
    // readdir() gives entries in no defined order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace engine
