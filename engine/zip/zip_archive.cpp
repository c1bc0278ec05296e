#include "engine/zip/zip_archive.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {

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
    if (!any) return std::nullopt;
    return target;
}

std::unique_ptr<ZipArchive> ZipArchive::open(const std::string& path, std::string* error) {
    int code = 0;
    zip* handle = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!handle) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        setError(error, "cannot open archive " + path + ": " + zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return nullptr;
    }
    std::unique_ptr<ZipArchive> archive(new ZipArchive(handle, path));
    zip_int64_t count = zip_get_num_entries(handle, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(handle, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        ZipEntry e;
        e.index = zip_uint64_t(i);
        e.name = st.name;
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        mode_t mode = 0;
        if (zip_file_get_external_attributes(handle, e.index, 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX)
            mode = mode_t(attributes >> 16);
        e.isSymlink = S_ISLNK(mode);
        e.isDirectory = (!e.name.empty() && e.name.back() == '/') || S_ISDIR(mode);
        archive->entries_.push_back(std::move(e));
    }
    return archive;
}

ZipArchive::ZipArchive(zip* handle, std::string path) : handle_(handle), path_(std::move(path)) {}

ZipArchive::~ZipArchive() {
    if (handle_) zip_discard(handle_);
}

bool ZipArchive::extract(const ZipEntry& entry, const std::filesystem::path& target,
                         std::string* error) {
    zip_file_t* in = zip_fopen_index(handle_, entry.index, 0);
    if (!in)
        return setError(
            error, "cannot read " + entry.name + " in " + path_ + ": " + zip_strerror(handle_));
    std::string temp = target.string() + ".part-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        std::string why = std::strerror(errno);
        zip_fclose(in);
        return setError(error, "cannot write " + target.string() + ": " + why);
    }
    fchmod(fd, 0644);
    std::vector<char> buffer(64 * 1024);
    std::uint64_t written = 0;
    std::string failure;
    for (;;) {
        zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
        if (n < 0) {
            failure = "cannot read " + entry.name + " in " + path_ + ": " + zip_file_strerror(in);
            break;
        }
        if (n == 0) break;
        if (!writeAll(fd, buffer.data(), size_t(n))) {
            failure = "cannot write " + target.string() + ": " + std::strerror(errno);
            break;
        }
        written += std::uint64_t(n);
    }
    zip_fclose(in);
    if (failure.empty() && written != entry.size)
        failure = entry.name + " in " + path_ + " holds " + std::to_string(written) +
                  " bytes, not the " + std::to_string(entry.size) + " it announces";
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

ZipExtractReport ZipArchive::extractAll(const std::filesystem::path& dir) {
    ZipExtractReport report;
    for (const ZipEntry& e : entries_) {
        auto target = safeEntryTarget(dir, e.name);
        if (!target || e.isSymlink || e.isDirectory) {
            report.skipped.push_back(e.name);
            continue;
        }
        if (!extract(e, *target, &report.error)) return report;
        ++report.extracted;
    }
    return report;
}

}  // namespace engine
