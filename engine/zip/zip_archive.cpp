/*
 * Lists a zip archive's entries through libzip and unpacks them to disk. open reads the whole
 * listing once; extractAll then turns each name into a path, filters it, works out how many bytes
 * it may still take and hands it to extract. extract writes to a temporary file and renames it
 * only after every check has passed. The libzip handle belongs to the ZipArchive and is shared by
 * all reads.
 */
#include "engine/zip/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/zip/zip_library.h"

namespace engine {

namespace {

// write may take only part of the data or be interrupted by a signal, so this goes on until all n
// bytes are written. On false, errno still holds the cause for the caller's message.
bool writeAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= size_t(w);
    }
    return true;
}

// Returns false whatever it is given, so a failing function can report and return in one
// statement.
bool setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

}  // namespace

std::optional<std::filesystem::path> safeEntryTarget(const std::filesystem::path& dir,
                                                     std::string_view name) {
    if (name.empty() || name.front() == '/') return std::nullopt;
    if (name.find('\\') != std::string_view::npos) return std::nullopt;
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    if (name.size() >= 2 && std::isalpha((unsigned char)name[0]) && name[1] == ':')
        return std::nullopt;
    std::filesystem::path target = dir;
    bool any = false;
    size_t start = 0;
    // Walks the segments between slashes: "a//./b" becomes dir/a/b, while "a/../b" is refused
    // outright rather than resolved. The <= allows a last, empty segment after a trailing slash.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view seg = name.substr(start, end - start);
        if (seg == "..") return std::nullopt;
        if (!seg.empty() && seg != ".") {
            target /= std::string(seg);
            any = true;
        }
        start = end + 1;
    }
    // Names such as "./" leave only dropped segments; the target would be dir itself.
    if (!any) return std::nullopt;
    return target;
}

namespace {

// No folder between `dir` and `target` is a link or a file: a link already in the target
// (planted by anything) must not carry an entry outside it.
bool throughRealDirs(const std::filesystem::path& dir, const std::filesystem::path& target) {
    std::filesystem::path at = dir;
    const std::filesystem::path rel = target.lexically_relative(dir);
    // Stops before the last component, which is the file to write: for "a/b/c.png" it looks at a
    // and a/b. dir itself is not examined.
    for (auto it = rel.begin(); it != rel.end() && std::next(it) != rel.end(); ++it) {
        at /= *it;
        struct stat st;
        // A missing folder is left to the write, which reports it; a link or a file is refused.
        if (::lstat(at.c_str(), &st) != 0) return true;
        if (!S_ISDIR(st.st_mode)) return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<ZipArchive> ZipArchive::open(const std::string& path, std::string* error) {
    const ZipLibrary* z = ZipLibrary::system();
    if (!z) {
        setError(error, "cannot open archive " + path + ": " + ZipLibrary::systemError());
        return nullptr;
    }
    int code = 0;
    zip* handle = z->zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!handle) {
        zip_error_t ze;
        // The message belongs to ze, so it has to be copied into the error text before
        // zip_error_fini releases it.
        z->zip_error_init_with_code(&ze, code);
        setError(error, "cannot open archive " + path + ": " + z->zip_error_strerror(&ze));
        z->zip_error_fini(&ze);
        return nullptr;
    }
    // From here the archive owns the handle, and its destructor discards it on every way out.
    std::unique_ptr<ZipArchive> archive(new ZipArchive(*z, handle, path));
    zip_int64_t count = z->zip_get_num_entries(handle, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        z->zip_stat_init(&st);
        // Entries without a readable name are left out, so a position in entries_ may differ from
        // the entry's index. Reads must use e.index.
        if (z->zip_stat_index(handle, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        ZipEntry e;
        e.index = zip_uint64_t(i);
        e.name = st.name;
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        mode_t mode = 0;
        // Unix archives keep the file mode in the upper 16 bits: 0xA1FF0000 gives 0120777, a
        // symbolic link. For other systems mode stays 0, and only a trailing slash marks a
        // directory.
        if (z->zip_file_get_external_attributes(handle, e.index, 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX)
            mode = mode_t(attributes >> 16);
        e.isSymlink = S_ISLNK(mode);
        e.isDirectory = (!e.name.empty() && e.name.back() == '/') || S_ISDIR(mode);
        archive->entries_.push_back(std::move(e));
    }
    return archive;
}

ZipArchive::ZipArchive(const ZipLibrary& z, zip* handle, std::string path)
    : z_(z), handle_(handle), path_(std::move(path)) {}

ZipArchive::~ZipArchive() {
    if (handle_) z_.zip_discard(handle_);
}

bool ZipArchive::extract(const ZipEntry& entry, const std::filesystem::path& target,
                         std::string* error, std::uint64_t maxBytes,
                         const std::function<bool()>& stop) {
    // Refuses by the announced size before anything is opened; the loop below checks the real size
    // as well.
    if (maxBytes > 0 && entry.size > maxBytes)
        return setError(error, entry.name + " in " + path_ + " announces " +
                                   std::to_string(entry.size) + " bytes, over the limit of " +
                                   std::to_string(maxBytes));
    zip_file_t* in = z_.zip_fopen_index(handle_, entry.index, 0);
    if (!in)
        return setError(
            error, "cannot read " + entry.name + " in " + path_ + ": " + z_.zip_strerror(handle_));
    // The temporary file sits beside the target because rename can only replace a file within one
    // filesystem.
    std::string temp = target.string() + ".part-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        // The reason is taken before zip_fclose, which could change errno.
        std::string why = std::strerror(errno);
        z_.zip_fclose(in);
        return setError(error, "cannot write " + target.string() + ": " + why);
    }
    // mkstemp creates the file readable by its owner only; this gives it ordinary file
    // permissions.
    fchmod(fd, 0644);
    std::vector<char> buffer(64 * 1024);
    std::uint64_t written = 0;
    std::string failure;
    for (;;) {
        zip_int64_t n = z_.zip_fread(in, buffer.data(), buffer.size());
        if (n < 0) {
            failure =
                "cannot read " + entry.name + " in " + path_ + ": " + z_.zip_file_strerror(in);
            break;
        }
        if (n == 0) break;
        // Tested before the write, so the file never grows past the limit. With a limit of 100000
        // and 65536 bytes written, another full buffer is refused.
        if (maxBytes > 0 && written + std::uint64_t(n) > maxBytes) {
            failure = entry.name + " in " + path_ + " unpacks to more than the limit of " +
                      std::to_string(maxBytes) + " bytes";
            break;
        }
        if (stop && stop()) {
            failure = "cancelled";
            break;
        }
        if (!writeAll(fd, buffer.data(), size_t(n))) {
            failure = "cannot write " + target.string() + ": " + std::strerror(errno);
            break;
        }
        written += std::uint64_t(n);
    }
    z_.zip_fclose(in);
    if (failure.empty() && written != entry.size)
        failure = entry.name + " in " + path_ + " holds " + std::to_string(written) +
                  " bytes, not the " + std::to_string(entry.size) + " it announces";
    // close always runs, even after a failure, but its own error counts only if there was none
    // before: a delayed write error may first show up here.
    if (::close(fd) != 0 && failure.empty())
        failure = "cannot write " + target.string() + ": " + std::strerror(errno);
    if (failure.empty() && ::rename(temp.c_str(), target.c_str()) != 0)
        failure = "cannot write " + target.string() + ": " + std::strerror(errno);
    if (!failure.empty()) {
        ::unlink(temp.c_str());
        return setError(error, failure);
    }
    return true;
}

ZipExtractReport ZipArchive::extractAll(const std::filesystem::path& dir, const ZipLimits& limits) {
    ZipExtractReport report;
    std::uint64_t budget = 0;  // 0: no ratio limit
    if (limits.maxUnpackRatio > 0) {
        struct stat st;
        const double packed = ::stat(path_.c_str(), &st) == 0 ? double(st.st_size) : 0;
        // A 1000-byte archive with a ratio of 20 may unpack to 20000 bytes. The result is at least
        // 1, because 0 would mean no limit.
        budget = std::max<std::uint64_t>(1, std::uint64_t(packed * limits.maxUnpackRatio));
    }
    std::uint64_t total = 0;
    for (const ZipEntry& e : entries_) {
        auto target = safeEntryTarget(dir, e.name);
        bool accepted = target && !e.isSymlink && !e.isDirectory && throughRealDirs(dir, *target);
        if (accepted && limits.acceptName)
            accepted = limits.acceptName(target->lexically_relative(dir).generic_string());
        if (!accepted) {
            report.skipped.push_back(e.name);
            continue;
        }
        if (limits.stop && limits.stop()) {
            report.error = "cancelled";
            return report;
        }
        std::uint64_t max = limits.maxEntryBytes;
        if (budget > 0) {
            // The first test keeps budget - total from wrapping below zero. With a budget of 20000
            // and 15000 used, an entry of 6000 stops the extraction.
            if (total >= budget || e.size > budget - total) {
                report.error = path_ + " unpacks to more than " +
                               std::to_string(limits.maxUnpackRatio) + " times its size";
                return report;
            }
            // Passes on the tighter of the two limits. What is left is above 0 here, so it cannot
            // be mistaken for "no limit".
            if (max == 0 || budget - total < max) max = budget - total;
        }
        if (!extract(e, *target, &report.error, max, limits.stop)) return report;
        // The announced size can be added because extract succeeds only when exactly that many
        // bytes were written.
        total += e.size;
        ++report.extracted;
    }
    return report;
}

}  // namespace engine
