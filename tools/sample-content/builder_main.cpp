// kelime-content-builder: the steps of the demo project build that need C++ (word list checks,
// SVG rasterising, catalogue and archives). tools/sample-content/build-content drives it.
#include <SDL.h>
#include <SDL_image.h>
#include <zip.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/content-server/dates.h"
#include "tools/content-server/project.h"
#include "tools/content-server/static_tree.h"
#include "tools/sample-content/word_list.h"

namespace fs = std::filesystem;
using namespace kelime::tools;
using json = nlohmann::ordered_json;

namespace {

// Width and height in pixels of each picture; rasterise refuses a surface of another size.
constexpr int kPictureSize = 512;

// Returns 2 so that callers can return its result directly as the exit status; a command that was
// understood but failed gives 1.
int usage() {
    std::fputs(
        "usage: kelime-content-builder plan WORDS OUT_DIR        (writes OUT_DIR/sounds.list)\n"
        "       kelime-content-builder pictures WORDS ART_DIR MEDIA_DIR\n"
        "       kelime-content-builder assemble WORDS OUT_DIR\n"
        "       kelime-content-builder static PROJECT_DIR OUT_DIR --public-url URL\n"
        "                              [--listen ADDR:PORT] [--speech-key-file PATH] "
        "[--speech-select N]\n"
        "         (writes the project as a static tree with its nginx.conf)\n",
        stderr);
    return 2;
}

// Writes beside the target and renames over it, so a failed write leaves the previous file in
// place. The temporary name is in the same directory, which keeps the rename within one file
// system.
bool writeText(const fs::path& path, const std::string& text) {
    fs::path tmp = path;
    tmp += ".tmp";
    {
        // The stream lives in its own block so that it is closed, and its buffer written out,
        // before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    return !ec;
}

// Pairs "name\0text\0" so the shell hands each text to the speaker as one argument, unparsed.
int plan(const WordList& list, const fs::path& out) {
    std::string text;
    for (const auto& [name, say] : list.sounds()) {
        text += name;
        // Added as a char on purpose: appending the literal "\0" would stop at its terminator and
        // add nothing. A name "a.mp3" with the text "ice cream" becomes 16 bytes, two of them
        // zero.
        text += '\0';
        text += say;
        text += '\0';
    }
    fs::create_directories(out);
    if (!writeText(out / "sounds.list", text)) return 1;
    std::printf("%zu pictures, %zu sounds\n", list.pictures().size(), list.sounds().size());
    return 0;
}

// Returns false with the error set and leaves the reporting to the caller, as it runs on several
// threads at once.
bool rasterise(const fs::path& svg, const fs::path& png, std::string& error) {
    SDL_RWops* rw = SDL_RWFromFile(svg.c_str(), "rb");
    if (!rw) {
        error = "cannot open " + svg.string();
        return false;
    }
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, kPictureSize, kPictureSize);
    // The loader does not close the stream, so it is closed here, before the result is tested,
    // which covers success and failure alike.
    SDL_RWclose(rw);
    if (!surface) {
        error = "cannot rasterise " + svg.string() + ": " + IMG_GetError();
        return false;
    }
    // The size is tested first, so a surface that did not come out at 512 by 512 is never saved.
    bool ok = surface->w == kPictureSize && surface->h == kPictureSize &&
              IMG_SavePNG(surface, png.c_str()) == 0;
    if (!ok) error = "cannot write " + png.string();
    SDL_FreeSurface(surface);
    return ok;
}

int pictures(const WordList& list, const fs::path& artDir, const fs::path& mediaDir) {
    fs::create_directories(mediaDir);
    const auto all = list.pictures();
    std::vector<std::pair<std::string, std::string>> jobs(all.begin(), all.end());
    // Hands out the work: fetch_add gives each index to exactly one thread, and a thread ends once
    // its index is past the last job. No lock is needed, as the job list is only read.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    // hardware_concurrency may return 0 when the number is unknown, and max then still gives one
    // worker. 4 cores give 4 workers and 32 give 8.
    unsigned workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) {
                std::string error;
                const auto& [name, art] = jobs[i];
                if (!rasterise(artDir / (art + ".svg"), mediaDir / name, error)) {
                    std::fprintf(stderr, "pictures: %s\n", error.c_str());
                    // The loop goes on after a failure, so one run names each drawing that could
                    // not be converted; the exit status is decided after the join.
                    failed = true;
                }
            }
        });
    }
    // The threads hold references to jobs, next and failed, so they must be joined before the
    // function returns.
    for (auto& t : threads) t.join();
    if (failed) return 1;
    std::printf("%zu pictures rasterised at %dx%d\n", jobs.size(), kPictureSize, kPictureSize);
    return 0;
}

// Stored, not deflated: PNG and MP3 are compressed already and stored entries extract fastest.
bool writeArchive(const fs::path& path, const fs::path& mediaDir,
                  const std::set<std::string>& names, CivilSeconds stamp, std::string& error) {
    fs::remove(path);
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        error = "cannot create " + path.string();
        return false;
    }
    // The set gives the names in sorted order, so the entries are laid out the same way on every
    // build.
    for (const auto& name : names) {
        zip_source_t* src = zip_source_file(zip, (mediaDir / name).c_str(), 0, -1);
        zip_int64_t index = src ? zip_file_add(zip, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A successful zip_file_add hands the source over to the archive; only when adding
            // failed does it still belong to this function and need freeing.
            if (src) zip_source_free(src);
            error = "cannot add " + name + " to " + path.string() + ": " + zip_strerror(zip);
            zip_discard(zip);
            return false;
        }
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
        // Takes the given stamp and not the file's own time, so rebuilding the media does not
        // change the archive.
        zip_file_set_mtime(zip, zip_uint64_t(index), time_t(stamp), 0);
        // For Unix entries the file mode sits in the upper 16 bits: 0100644 is a regular file,
        // writable by its owner and readable by others.
        zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         0100644u << 16);
    }
    // libzip writes the archive here, so errors can still appear at this point. A failed close
    // leaves the handle open, and zip_discard is what releases it.
    if (zip_close(zip) != 0) {
        error = "cannot write " + path.string() + ": " + zip_strerror(zip);
        zip_discard(zip);
        return false;
    }
    return true;
}

// Works in a fixed order: the media must already be in OUT_DIR/media, the archives are made from
// them, and the two JSON files are written last, once the archives they describe exist.
int assemble(const WordList& list, const fs::path& out) {
    const fs::path mediaDir = out / "media";
    const fs::path archiveDir = out / "archives";
    fs::create_directories(archiveDir);
    bool missing = false;
    auto sizeOf = [&](const std::string& name) -> std::uint64_t {
        std::error_code ec;
        auto size = fs::file_size(mediaDir / name, ec);
        if (ec || size == 0) {
            std::fprintf(stderr, "assemble: %s is missing or empty\n", (mediaDir / name).c_str());
            // Only sets a flag and returns 0, so that buildCatalogue can go on and further missing
            // files are named too. The catalogue built with such a size is thrown away below,
            // before an archive is written.
            missing = true;
            return 0;
        }
        return size;
    };
    json catalogue = buildCatalogue(list, std::string(kBaseUrlPlaceholder), sizeOf);
    if (missing) return 1;

    // Archive times are written as local time; a fixed zone keeps the bytes the same anywhere.
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the changed TZ value; it has to happen before the first archive
    // is written.
    tzset();
    const std::string projectDate = list.project.value("updateDate", "");
    json entries = json::array();
    std::string error;
    // Parses the date, writes the archive and only then lists it, so entries never names an
    // archive that failed. The captured error tells the caller which step it was.
    auto add = [&](const std::string& file, const std::string& date,
                   const std::set<std::string>& names) {
        auto stamp = parseIsoDate(date);
        if (!stamp) {
            error = "bad updateDate \"" + date + "\" for " + file;
            return false;
        }
        if (!writeArchive(archiveDir / file, mediaDir, names, *stamp, error)) return false;
        entries.push_back({{"file", file}, {"updateDate", date}});
        return true;
    };
    // The project's own archive holds just the logo and the publisher's picture; the questions'
    // media go into the unit archives below.
    std::set<std::string> projectFiles;
    for (const auto& [name, art] : list.pictures())
        if (name == list.logoImageName() || name == list.publisherImageName())
            projectFiles.insert(name);
    if (!add(WordList::kProjectArchive, projectDate, projectFiles)) {
        std::fprintf(stderr, "assemble: %s\n", error.c_str());
        return 1;
    }
    for (std::size_t i = 0; i < list.units.size(); ++i) {
        // A file used by several questions of a unit is stored once in its archive, while one used
        // in two units goes into both.
        std::set<std::string> names;
        for (const auto& a : list.units[i].activities)
            for (const auto& q : a.questions) {
                if (!q.imageName().empty()) names.insert(q.imageName());
                if (!q.soundName().empty()) names.insert(q.soundName());
            }
        if (!add(WordList::unitArchiveName(i), list.units[i].updateDate, names)) {
            std::fprintf(stderr, "assemble: %s\n", error.c_str());
            return 1;
        }
    }
    // The "archives" array with "file" and "updateDate" in each entry is the form the project
    // checker reads from archives.json.
    if (!writeText(out / "catalogue.json", catalogue.dump(1) + "\n") ||
        !writeText(out / "archives.json", json{{"archives", entries}}.dump(1) + "\n")) {
        std::fprintf(stderr, "assemble: cannot write the catalogue\n");
        return 1;
    }
    // The count includes the project archive: three units give 4.
    std::printf("catalogue and %zu archives written\n", entries.size());
    return 0;
}

int staticTree(int argc, char** argv) {
    kelime::tools::StaticTreeOptions options;
    // Options come in pairs after the two directories, so the walk starts at argv[4]. The
    // condition i + 1 < argc keeps argv[i + 1] in range and leaves a flag without a value unread.
    for (int i = 4; i + 1 < argc; i += 2) {
        std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--public-url") {
            options.publicUrl = value;
        } else if (flag == "--listen") {
            options.listen = value;
        } else if (flag == "--speech-key-file") {
            std::ifstream in(value, std::ios::binary);
            // Takes the first line only, without its newline. An empty file makes getline fail and
            // is refused like one that cannot be opened.
            if (!in || !std::getline(in, options.speechKey)) {
                std::fprintf(stderr, "static: cannot read the speech key file\n");
                return 1;
            }
        } else if (flag == "--speech-select") {
            options.speechSelect = std::atoi(value.c_str());
        } else {
            return usage();
        }
    }
    // Catches the flag the loop left over: with argc 7 there are three words after the
    // directories, one pair and one single, and 3 % 2 is 1.
    if ((argc - 4) % 2 != 0) return usage();
    std::string error;
    auto project = kelime::tools::Project::open(argv[2], &error);
    if (!project || !kelime::tools::writeStaticTree(*project, argv[3], options, &error)) {
        std::fprintf(stderr, "static: %s\n", error.c_str());
        return 1;
    }
    std::printf("static tree written to %s\n", argv[3]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Guarantees argv[1] to argv[3], which staticTree and the commands below read without a
    // further test.
    if (argc < 4) return usage();
    std::string command = argv[1];
    // Goes first because its argv[2] is a project directory; the other commands expect a word list
    // there, which is read next.
    if (command == "static") return staticTree(argc, argv);
    std::string error;
    auto list = readWordList(argv[2], &error);
    if (!list) {
        std::fprintf(stderr, "kelime-content-builder: %s\n", error.c_str());
        return 1;
    }
    if (command == "plan" && argc == 4) return plan(*list, argv[3]);
    if (command == "pictures" && argc == 5) return pictures(*list, argv[3], argv[4]);
    if (command == "assemble" && argc == 4) return assemble(*list, argv[3]);
    // Reached for an unknown command and for a known one with the wrong number of arguments,
    // though only after the word list was read.
    return usage();
}
