/*
 * Fetches the catalogue's archives one after another on a worker thread and unpacks them into the
 * app data directory, while panels on the game thread ask first, show progress and offer a retry.
 * downloadFiles() or dataDownloading() fills archives_ and puts the question; the confirm button
 * starts the worker, which receives an archive under a temporary name, renames it, extracts it and
 * deletes it. The worker touches no widget: it leaves atomic counters and flags that update()
 * polls to move the bar, show a failure or finish. Finishing joins the worker before reading the
 * delivered names, stamps the update records and loads the next scene.
 */
#include "game/cache/bulk_downloader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <set>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/json/date_time.h"
#include "engine/net/web_request.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/application.h"
#include "engine/platform/file_util.h"
#include "engine/platform/screen.h"
#include "engine/platform/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/zip/zip_archive.h"
#include "game/cache/activity_downloader.h"
#include "game/cache/cache_names.h"
#include "game/cache/culture.h"
#include "game/cache/update_records.h"
#include "game/catalogue/game_config.h"
#include "game/catalogue/settings_keys.h"
#include "game/kit/widgets.h"

namespace game {

using engine::log::error;
using engine::log::info;

namespace {

// Two units meet in this code: the remaining size and the totals are bytes, while the received
// counter and the bar's maximum are these larger units.
constexpr double kMiB = 1048576.0;
engine::Settings& settings() {
    return engine::Settings::instance();
}

// The target scene is stored before the load, so the setting is already in place when the loading
// scene starts.
void openLoadingScene() {
    settings().setString(settingsKey::SceneName, "menu");
    engine::SceneManager::load("loadingScene");
}

}  // namespace

// Divides by 1024 until the next division would round to zero or the last unit is reached, so the
// index never passes the end of boyutArray. For 1536 bytes, 1.5 rounds to 2 and the value moves on
// one unit; 1.5 / 1024 then rounds to 0, which leaves 1.5 in the second unit.
std::string dataDownoad::FormatSize(double bytes) {
    double n = bytes;
    size_t u = 0;
    // nearbyint rounds ties to even under the default rounding mode, so 512 stays in its unit
    // and 513 moves on.
    while (u + 1 < boyutArray.size() && std::nearbyint(n / 1024) >= 1) {
        n /= 1024;
        ++u;
    }
    return formatOneDecimal(n) + " " + boyutArray[u];
}

void dataDownoad::start() {
    // The desktop has no runtime microphone permission; a phone build asks for it here.
    engine::Screen::setKeepAwake(true);
    engine::Screen::setOrientation(engine::ScreenOrientation::LandscapeLeft);
}

// Takes the list and the total size from the last catalogue reply. With no reply, or one without
// archives, there is nothing to ask and the loading scene opens at once.
void dataDownoad::downloadFiles() {
    info("İndirme başlıyor");
    indirilenNesne = 0;
    archives_.clear();
    double total = 0;
    if (const auto& r = firebaseController::response) {
        archives_ = r->downloadFiles;
        total = double(r->totalSize);
    }
    indirilecekToplamNesneSayisi = float(archives_.size());
    if (archives_.empty()) {
        openLoadingScene();
        return;
    }
    if (auto* bar = indirmeBari.get()) {
        bar->indirilecekToplamSayi = float(archives_.size());
        bar->indirilecekToplamBoyut = FormatSize(total);
    }
    indirilecekToplamBoyut = total;
    // Must be set before downloadOnay(), which builds its question from this counter and not from
    // the total.
    kalanIndirmeBoyutu.store(total, std::memory_order_relaxed);
    downloadOnay();
}

// Counts the pictures and sounds that changed since the last completed download and asks about
// them. The two lists built here supply only the count and the size shown; the worker fetches
// archives_.
void dataDownoad::dataDownloading() {
    info("İndirme başlıyor");
    auto& s = settings();
    // The fallback reference, used before a first completed download or when the stored date
    // cannot be parsed.
    engine::DateTime reference = engine::DateTime::now().addDays(-500);
    if (s.getInt(settingsKey::ilkGiriskq4) != 0) {
        auto stored = engine::DateTime::parseGeneralForm(s.getString(settingsKey::jsonUpdateDate));
        if (stored)
            reference = *stored;
        else
            engine::log::warning("jsonUpdateDate does not read back; taking 500 days ago");
    }
    info("Saat Kontrolü yapıldı update date:" + reference.toGeneralForm());
    indirilecekImageUrlist.clear();
    indirilecekSoundUrlist.clear();
    indirilecekToplamBoyut = 0;
    if (auto* fb = firebase.get()) {
        for (const auto& p : fb->projeList) {
            // The publisher's picture depends on the project's date and is handled before the
            // check for units, so a project without units still contributes it.
            if (p.updateDate > reference && p.publisher) {
                const auto& pub = *p.publisher;
                indirilecekImageUrlist.push_back({pub.imageUrl.value_or(""), p.key.value_or(""),
                                                  pub.name.value_or("") + ".png",
                                                  pub.imageFileSize});
                indirilecekToplamBoyut += pub.imageFileSize;
            }
            if (!p.units) continue;
            for (const auto& unit : *p.units) {
                if (!unit.csms) continue;
                for (const auto& csm : *unit.csms) {
                    if (!csm.questions) continue;
                    for (const auto& q : *csm.questions) {
                        // The comparison is strict: a question dated exactly at the reference is
                        // left out. Picture and sound share this one date, so a changed question
                        // can add two files.
                        bool later = q.updateDate > reference;
                        if (q.image.value_or("") != "" && later) {
                            indirilecekImageUrlist.push_back({*q.image, q.key.value_or(""),
                                                              q.imageName.value_or(""),
                                                              q.imageFileSize});
                            indirilecekToplamBoyut += q.imageFileSize;
                        }
                        if (q.sound.value_or("") != "" && later) {
                            indirilecekSoundUrlist.push_back({*q.sound, q.key.value_or(""),
                                                              q.soundName.value_or(""),
                                                              q.soundFileSize});
                            indirilecekToplamBoyut += q.soundFileSize;
                        }
                    }
                }
            }
        }
    }
    indirilenNesne = 0;
    indirilecekToplamNesneSayisi =
        float(indirilecekImageUrlist.size() + indirilecekSoundUrlist.size());
    // Nothing newer than the reference means no question is asked, and the menu opens directly.
    if (indirilecekToplamNesneSayisi == 0) {
        engine::SceneManager::load("menu");
        return;
    }
    // The confirmation leads to the archive download, so the archives are those of the reply.
    archives_.clear();
    if (const auto& r = firebaseController::response) archives_ = r->downloadFiles;
    if (auto* bar = indirmeBari.get()) {
        bar->indirilecekToplamSayi = indirilecekToplamNesneSayisi;
        bar->indirilecekToplamBoyut = FormatSize(indirilecekToplamBoyut);
    }
    // Holds the sum of the listed media sizes for the question only; each archive replaces it with
    // its own size once it starts arriving.
    kalanIndirmeBoyutu.store(indirilecekToplamBoyut, std::memory_order_relaxed);
    downloadOnay();
}

// Needs both sizes set beforehand: the text uses the remaining counter, the bar's maximum the
// total. A total of 52428800 bytes gives a maximum of 50, the same scale the received counter
// uses.
void dataDownoad::downloadOnay() {
    if (auto* p = downloadOnayPanel.get()) p->show();
    std::string s = FormatSize(kalanIndirmeBoyutu.load(std::memory_order_relaxed));
    if (auto* t = downloadOnayAciklamaText.get())
        t->setText("Güncellemenin toplam boyutu " + engine::keepTogether(s) +
                   ". İndirmek istiyor musunuz?");  // the number never wraps away from its unit
    if (auto* bar = indirmeBari.get()) bar->SetMaxTime(float(indirilecekToplamBoyut / kMiB));
}

// Buttons are told apart by the names of their game objects, which must match those given in
// addBulkDownload(). Both close buttons are named "kapat" and share one branch; an unknown name
// does nothing.
void dataDownoad::downloadOnayButton(engine::GameObject& button) {
    const std::string& name = button.name;
    if (name == "onay") {
        if (auto* p = indirmePanel.get()) p->show();
        if (auto* p = downloadOnayPanel.get()) p->hide();
        if (auto* bar = indirmeBar.get())
            if (auto* t = bar->uyariText.get()) t->setText("İndirilecek dosyalar toplanıyor...");
        // A second tap would reach startWorker() again, which waits for the running worker and
        // would hold up the game thread for that long.
        if (auto* b = downloadOnayBtn.get()) b->setInteractable(false);
        if (auto* b = downloadKapatBtn.get()) b->setInteractable(false);
        // Until this is set, update() leaves the bar alone.
        downloadBasladi = true;
        startWorker(0);
    } else if (name == "kapat") {
        closeDownload();
    } else if (name == "tekrarDene") {
        // A retry counts only while a failure is on show and no worker runs, so a double tap
        // starts one worker.
        if (!failedShown_ || working()) return;
        failedShown_ = false;
        if (auto* h = hataPanel.get()) h->hide();
        // Archives before the failed one are already unpacked and are not fetched again: a failure
        // at index 2 of 5 resumes with 2, 3 and 4.
        startWorker(failedIndex_);
    }
}

// Leaves the download. After an earlier completed one, for which complete() sets ilkGiriskq4, the
// game goes on through the loading scene; otherwise the application quits.
void dataDownoad::closeDownload() {
    joinWorker();
    if (settings().getInt(settingsKey::ilkGiriskq4) != 0) {
        if (auto* fb = firebase.get()) fb->notConnectionInternet();
        openLoadingScene();
    } else {
        info("Uygulama kapandı");
        engine::Application::quit();
    }
    if (auto* b = downloadOnayBtn.get()) b->setInteractable(false);
    if (auto* b = downloadKapatBtn.get()) b->setInteractable(false);
}

// Starts the worker at archives_[fromIndex]. The previous thread is joined first, because
// assigning to a std::thread that is still joinable terminates the program. The worker reads
// archives_ directly, so the list must not change while it runs.
void dataDownoad::startWorker(size_t fromIndex) {
    joinWorker();
    // The worker uses these copies, so it need not read the shared configuration and catalogue
    // state that belong to the game thread.
    dataDirCopy = engine::AppPaths::dataDir();
    baseUrlCopy = firebaseController::baseUrl;
    // An empty path selects the network; any other makes receiveArchive() copy from that folder
    // instead.
    importDirCopy = firebaseController::sideLoaded ? gameConfig().importDir : std::string();
    limitsCopy_ = gameConfig();
    // Kept on a retry, so files from archives that succeeded before the failure still get their
    // stamps at the end.
    if (fromIndex == 0) delivered_.clear();
    // The flags are reset before the thread exists; a reset after its start could wipe out a
    // result it had already reported.
    cancel_.store(false, std::memory_order_relaxed);
    failedFlag_.store(false, std::memory_order_relaxed);
    working_.store(true, std::memory_order_release);
    worker_ = std::thread([this, fromIndex] {
        engine::PendingWork::Token busy;
        for (size_t i = fromIndex; i < archives_.size(); ++i) {
            try {
                DownloadZipFile(archives_[i]);
            } catch (const std::exception& e) {
                // Later archives are not fetched; the pupil may retry from this one.
                error(std::string("HATA : ") + e.what());
                // The index and the text are written before the release store of failedFlag_, so a
                // thread that sees the flag through an acquire load also sees them.
                failedIndex_ = i;
                errorText_ = e.what();
                failedFlag_.store(true, std::memory_order_release);
                working_.store(false, std::memory_order_release);
                return;
            }
            // A cancel that arrives while the last steps of an archive run is caught here, before
            // the next one begins.
            if (cancel_.load(std::memory_order_relaxed)) break;
        }
        // A cancelled run must not look complete, or update() would save the date and stamp the
        // files.
        if (!cancel_.load(std::memory_order_relaxed))
            tumDosyalarIndi.store(true, std::memory_order_release);
        working_.store(false, std::memory_order_release);
    });
}

// The joinable check makes this harmless before the first start and when called twice.
void dataDownoad::joinWorker() {
    if (worker_.joinable()) worker_.join();
}

// The worker uses this object, so it has to end before the object goes. Cancelling first lets the
// join return at the worker's next check instead of after all remaining archives.
void dataDownoad::onDestroy() {
    cancel_.store(true, std::memory_order_relaxed);
    joinWorker();
}

// Either step reports trouble by throwing; the loop in startWorker() catches it and keeps the
// index for a retry.
void dataDownoad::DownloadZipFile(const firebaseController::FileModel& zip) {
    extractArchive(receiveArchive(zip));
}

// Ends in a throw on every call, so nothing after it runs in the caller. It closes only the
// temporary file; a source descriptor has to be closed before the call. With 25 on the counter and
// 10 MiB of this archive counted, 15 remains; the floor at zero absorbs float rounding.
void dataDownoad::abandonArchive(int fd, const std::string& temp, std::int64_t counted,
                                 const std::string& why) {
    ::close(fd);
    ::unlink(temp.c_str());
    // A retry starts this archive again: what it had counted is taken back.
    indirilenToplamBoyut.store(std::max(0.0f, indirilenToplamBoyut.load(std::memory_order_relaxed) -
                                                  float(double(counted) / kMiB)),
                               std::memory_order_relaxed);
    throw std::runtime_error(why);
}

// Returns the archive's final path once the whole file stands there. Until the rename, a failure
// removes the temporary file and throws.
std::string dataDownoad::receiveArchive(const firebaseController::FileModel& zip) {
    std::string url = zip.url.value_or("");
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole address
    // becomes the name. "~/packs/a.zip" gives "a.zip".
    std::string fileName = url.substr(url.find_last_of('/') + 1);
    info("2. " + engine::DateTime::now().toGeneralForm());
    // The name becomes part of a path below, so it is checked before anything is created.
    if (!isMediaFileName(fileName)) throw std::runtime_error("not a plain archive name: " + url);
    // Every '~' is replaced by the base address, wherever it stands, and other characters are
    // copied unchanged.
    std::string address;
    for (char c : url) {
        if (c == '~')
            address += baseUrlCopy;
        else
            address += c;
    }

    // The body goes straight to a temporary file beside the archive's name as it arrives, so
    // memory stays flat whatever the archive's size; the name appears only once it is whole.
    std::string archivePath = cachePath(dataDirCopy, fileName);
    std::string temp = archivePath + ".part-XXXXXX";
    // mkostemp writes the chosen name into temp, which the later rename and unlink rely on. That
    // name does not end in ".zip", so clearZipFiles() never picks it up and each failure path
    // unlinks it itself.
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot write " + archivePath);
    ::fchmod(fd, 0644);
    // The copy takes over the open descriptor and the temporary file, including closing and
    // renaming them.
    if (!importDirCopy.empty()) return copyImportedArchive(zip, fileName, fd, temp, archivePath);

    auto req = engine::WebRequest::get(address);
    // No total time: a large archive on a slow line goes on while it moves; a stall ends after
    // the request time-out, and closing the game stops it within a tenth of a second.
    req->setConnectTimeout(limitsCopy_.connectTimeoutSec)
        .setTimeout(0)
        .setLowSpeedLimit(limitsCopy_.lowSpeedBytesPerSec, limitsCopy_.totalTimeoutSec)
        .abortWhen([this] { return cancel_.load(std::memory_order_relaxed); });
    // -1 means the length is not known yet; held counts the bytes written so far.
    std::int64_t announced = -1;
    std::int64_t held = 0;
    bool sawBody = false;
    bool overflow = false;
    bool writeFailed = false;
    // Returning false stops the transfer. The flags remember the reason, so that the checks after
    // perform() can give the right message.
    req->onChunk([&](std::string_view chunk) {
        if (cancel_.load(std::memory_order_relaxed)) return false;
        sawBody = true;
        // The first piece fixes the expected length, and the remaining counter restarts at this
        // archive's own size.
        if (announced < 0) {
            announced = req->contentLength();
            if (announced < 0) return false;  // nothing is read without a length
            kalanIndirmeBoyutu.store(double(announced), std::memory_order_relaxed);
        }
        // Checked before writing, so the file never grows past the announced length: with 1000
        // announced and 900 held, a piece of 200 is refused whole.
        if (held + std::int64_t(chunk.size()) > announced) {
            overflow = true;
            return false;
        }
        for (const char* p = chunk.data(); p < chunk.data() + chunk.size();) {
            // write() may take fewer bytes than asked, so the loop goes on from where it stopped.
            // An interrupted call is repeated; any other result that makes no progress ends the
            // transfer.
            ssize_t w = ::write(fd, p, size_t(chunk.data() + chunk.size() - p));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                writeFailed = true;
                return false;
            }
            p += w;
        }
        // The counters move once per piece: the bar reads them once per frame anyway.
        const auto k = std::int64_t(chunk.size());
        held += k;
        double rest = kalanIndirmeBoyutu.load(std::memory_order_relaxed) - double(k);
        kalanIndirmeBoyutu.store(rest > 0 ? rest : 0, std::memory_order_relaxed);
        // A separate load and store is enough, because the worker alone changes this counter while
        // it runs.
        indirilenToplamBoyut.store(
            indirilenToplamBoyut.load(std::memory_order_relaxed) + float(double(k) / kMiB),
            std::memory_order_relaxed);
        return true;
    });
    req->perform();

    // The order of the checks below matters: a transfer stopped by the callback also leaves the
    // request unsuccessful, so cancellation and write errors are tested before the request's own,
    // less exact error.
    auto fail = [&](const std::string& why) { abandonArchive(fd, temp, held, why); };
    if (cancel_.load(std::memory_order_relaxed)) fail("cancelled");
    if (writeFailed) fail("cannot write " + archivePath + ": " + std::strerror(errno));
    if (req->timedOut()) fail(req->error());
    long status = req->status();
    if (status != 0 && (status < 200 || status >= 300)) fail(req->error());
    if (!sawBody && status == 0) fail(req->error());
    // An empty body never reaches the callback, so the length is asked for here; an announced
    // length of 0 then matches the 0 bytes held.
    if (announced < 0) announced = req->contentLength();
    // A short body fails as well as a long one: 999 bytes held of 1000 announced is rejected, and
    // so is a reply without a length.
    if (overflow || announced < 0 || held != announced) fail("File content is corrupted.");
    if (!req->ok()) fail(req->error());
    // The archive lives only until it is extracted, so it is not forced to the disk (that would
    // double the time of a large archive); a damaged one fails to open and is cleared away.
    if (::close(fd) != 0 || ::rename(temp.c_str(), archivePath.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot write " + archivePath);
    }
    return archivePath;
}

// The side-load counterpart of the network path: it fills the same temporary file, moves the same
// counters and returns the same final path, so extractArchive() sees no difference. Every exit
// closes the source descriptor before fail(), which throws.
std::string dataDownoad::copyImportedArchive(const firebaseController::FileModel& zip,
                                             const std::string& fileName, int fd,
                                             const std::string& temp,
                                             const std::string& archivePath) {
    std::int64_t held = 0;
    auto fail = [&](const std::string& why) { abandonArchive(fd, temp, held, why); };
    const std::string source = importDirCopy + "/archives/" + fileName;
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) fail("side-load: no archive " + fileName + " in the import folder");
    struct stat st {};
    // Only a regular file is accepted. Its size is compared with the reply's only when the reply
    // gives one above zero; a listed size of 0 skips that comparison.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode) ||
        (zip.size > 0 && std::int64_t(st.st_size) != zip.size)) {
        ::close(in);
        fail("File content is corrupted.");
    }
    kalanIndirmeBoyutu.store(double(st.st_size), std::memory_order_relaxed);
    // One buffer is reused for the whole copy, and cancellation is checked once per fill, so a
    // large archive does not delay closing.
    std::vector<char> buf(256 * 1024);
    for (;;) {
        if (cancel_.load(std::memory_order_relaxed)) {
            ::close(in);
            fail("cancelled");
        }
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(in);
            fail("side-load: cannot read " + fileName);
        }
        if (n == 0) break;
        for (const char* p = buf.data(); p < buf.data() + n;) {
            ssize_t w = ::write(fd, p, size_t(buf.data() + n - p));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ::close(in);
                fail("cannot write " + archivePath + ": " + std::strerror(errno));
            }
            p += w;
        }
        held += n;
        double rest = kalanIndirmeBoyutu.load(std::memory_order_relaxed) - double(n);
        kalanIndirmeBoyutu.store(rest > 0 ? rest : 0, std::memory_order_relaxed);
        indirilenToplamBoyut.store(
            indirilenToplamBoyut.load(std::memory_order_relaxed) + float(double(n) / kMiB),
            std::memory_order_relaxed);
    }
    ::close(in);
    // The stick may change under the copy: what arrived must still be what the reply listed.
    if (held != std::int64_t(st.st_size)) fail("File content is corrupted.");
    if (::close(fd) != 0 || ::rename(temp.c_str(), archivePath.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot write " + archivePath);
    }
    return archivePath;
}

// Unpacks into the data directory under the configured limits. Skipped entries only leave a
// warning, while an unsuccessful report throws and ends the run at this archive.
void dataDownoad::extractArchive(const std::string& archivePath) {
    std::string openError;
    auto archive = engine::ZipArchive::open(archivePath, &openError);
    if (!archive) throw std::runtime_error(openError);
    engine::ZipLimits limits;
    // A negative limit becomes 0 before the unsigned conversion; -1 would otherwise turn into
    // 18446744073709551615, in effect no limit.
    limits.maxEntryBytes = std::uint64_t(std::max<std::int64_t>(0, limitsCopy_.maxEntryBytes));
    limits.maxUnpackRatio = limitsCopy_.maxUnpackRatio;
    // Entries at the top are cache files: never the catalogue, the records or a temporary name.
    limits.acceptName = [this](std::string_view name) {
        bool media = name.find('/') == std::string_view::npos && isMediaFileName(name);
        // The name is recorded when it is accepted, before its file is known to be written, which
        // is why stampDelivered() also looks on the disk. Names inside folders are not recorded.
        if (media) delivered_.emplace_back(name);
        return media || name.find('/') != std::string_view::npos;
    };
    limits.stop = [this] { return cancel_.load(std::memory_order_relaxed); };
    auto report = archive->extractAll(dataDirCopy, limits);
    for (const auto& s : report.skipped) engine::log::warning("skipped archive entry: " + s);
    if (!report.ok()) {
        // Lets go of the archive before its file is deleted.
        archive.reset();
        // Nothing of an archive over a limit stays: the archive itself goes with the others.
        clearZipFiles(dataDirCopy);
        throw std::runtime_error(report.error);
    }
    archive.reset();
    clearZipFiles(dataDirCopy);
}

// Removes every file in the directory whose name ends in ".zip", not just the current archive.
// That suits the worker, which finishes one archive before it receives the next. The comparison is
// case-sensitive.
void dataDownoad::clearZipFiles(const std::string& directory) {
    for (const auto& name : engine::listDir(directory)) {
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".zip") != 0) continue;
        std::string path = cachePath(directory, name);
        if (engine::fileExists(path)) engine::removeFile(path);
    }
}

// The meeting point of the two threads: the worker's counters and flags are read here, and every
// widget change that follows from them happens on the game thread.
void dataDownoad::update() {
    if (downloadBasladi) {
        if (auto* bar = indirmeBari.get()) {
            // The size text is made here from the worker's number: a text shared across threads
            // without a lock would not be safe to read.
            bar->indirilecekToplamBoyut =
                FormatSize(kalanIndirmeBoyutu.load(std::memory_order_relaxed));
            bar->SetTime(indirilenToplamBoyut.load(std::memory_order_relaxed));
        }
    }
    // failedFlag_ stays set until a retry starts, so failedShown_ keeps the panel from being
    // opened again on each update.
    if (failedFlag_.load(std::memory_order_acquire) && !failedShown_) showFailure();
    if (tumDosyalarIndi.load(std::memory_order_acquire)) complete();
}

// The worker sets its failure flag just before returning, so this join is brief; afterwards a
// retry finds no running thread.
void dataDownoad::showFailure() {
    joinWorker();
    failedShown_ = true;
    if (auto* t = hataText.get()) t->setText(kFailedMessage);
    if (auto* h = hataPanel.get()) h->show();
}

// Runs once after the last archive. The join comes first because stampDelivered() reads
// delivered_, which the worker filled without a lock.
void dataDownoad::complete() {
    joinWorker();
    info("SES İNDİRME BİTTİ");
    std::string when = engine::DateTime::now().toGeneralForm();
    // dataDownloading() takes this date as its reference next time, so only later catalogue
    // entries count as new.
    settings().setString(settingsKey::jsonUpdateDate, when);
    info("En son güncelleme zamanı:" + when);
    if (auto* fb = firebase.get()) fb->notConnectionInternetJsonSave();
    stampDelivered();
    // Set only after all archives have arrived; from now on closing a download leads back into the
    // game instead of quitting.
    settings().setInt(settingsKey::ilkGiriskq4, 1);
    settings().setString(settingsKey::SceneName, "menu");
    engine::SceneManager::load("loadingScene");
    if (auto* p = indirmePanel.get()) p->hide();
    // Without this, the next update() would run complete() again.
    tumDosyalarIndi.store(false, std::memory_order_relaxed);
}

// Matches the delivered names against the catalogue and writes a stamp for each question that is
// now complete on the device.
void dataDownoad::stampDelivered() {
    // Without these records every activity would take its files for missing: offline it would
    // refuse to open, online it would download them all again.
    std::set<std::string> got(delivered_.begin(), delivered_.end());
    // The set has its copy, where names accepted twice because of a retry count once; the list is
    // emptied so a later download starts fresh.
    delivered_.clear();
    const auto& catalogue = firebaseController::proje;
    if (got.empty() || !catalogue || !catalogue->units) return;
    const std::string dir = engine::AppPaths::dataDir();
    // A question without a picture or without a sound needs no such file, so a missing or empty
    // name counts as present.
    auto present = [&](const std::optional<std::string>& name) {
        return !name || name->empty() ||
               (isMediaFileName(*name) && engine::fileExists(cachePath(dir, *name)));
    };
    // Here a missing name counts as not delivered, the reverse of present(). If "a.png" was
    // delivered but the question's sound "b.mp3" is not on the disk, this test passes, present()
    // fails and the question gets no stamp.
    auto brought = [&](const std::optional<std::string>& name) {
        return name && got.count(*name) > 0;
    };
    bool any = false;
    for (const auto& unit : *catalogue->units) {
        if (!unit.csms) continue;
        for (const auto& csm : *unit.csms) {
            if (!csm.questions) continue;
            std::vector<csmsDataDownload::questinSaveModel> stamps;
            for (const auto& q : *csm.questions) {
                // Only a question whose files are all on the device now, one of them from here.
                if (!brought(q.imageName) && !brought(q.soundName)) continue;
                if (!present(q.imageName) || !present(q.soundName)) continue;
                csmsDataDownload::questinSaveModel st;
                st.key = q.key.value_or("");
                st.imageName = q.imageName.value_or("");
                st.soundName = q.soundName.value_or("");
                st.imageUpdateDate = st.soundUpdateDate = engine::DateTime::now().toGeneralForm();
                stamps.push_back(std::move(st));
            }
            if (stamps.empty()) continue;
            // Merges into the records in memory, one activity at a time; they are written once
            // after the loops, and not at all when nothing was stamped.
            csmsDataDownload::mergeStamps(stamps, unit.name.value_or(""), csm.code.value_or(""));
            any = true;
        }
    }
    if (any) csmsLastUpdateController::save(csmsLastUpdateController::update);
}

// Builds the component and its three panels, connects the buttons and returns the component with
// all panels hidden. The texts start empty and are filled when a panel is needed.
dataDownoad& addBulkDownload(engine::Scene& scene, engine::GameObject& canvas,
                             firebaseController& firebase) {
    using engine::Vec2;
    auto& ownerGo = scene.createObject("dataDownoad");
    auto& dd = ownerGo.addComponent<dataDownoad>();
    dd.firebase = &firebase;

    // Confirmation panel: the question, "onay" and "kapat".
    auto& onayImg = look::panel(scene, "downloadOnayPanel", &canvas, {1100, 560});
    auto& onay = onayImg.gameObject();
    auto& question =
        look::label(scene, "downloadOnayAciklamaText", &onay, "", {960, 280}, 52, {0, 80});
    auto& yes = look::button(scene, "onay", &onay, "İndir", {380, 130}, {-220, -170},
                             look::kSuccess, look::kSuccessLip, 48);
    auto& no = look::button(scene, "kapat", &onay, "Kapat", {380, 130}, {220, -170}, look::kError,
                            look::kErrorLip, 48);
    dd.downloadOnayPanel = &onay;
    dd.downloadOnayAciklamaText = &question;
    dd.downloadOnayBtn = &yes;
    dd.downloadKapatBtn = &no;
    // The click handlers hold a handle instead of a pointer, so a click after the component is
    // gone does nothing. The button references they capture belong to the very buttons that own
    // the handlers.
    engine::Handle<dataDownoad> h(&dd);
    yes.onClick.add([h, &yes] {
        if (auto* d = h.get()) d->downloadOnayButton(yes.gameObject());
    });
    no.onClick.add([h, &no] {
        if (auto* d = h.get()) d->downloadOnayButton(no.gameObject());
    });

    // Download panel: the message and the bar.
    auto& panelImg = look::panel(scene, "indirmePanel", &canvas, {1300, 560});
    auto& panel = panelImg.gameObject();
    auto& message = look::label(scene, "uyariText", &panel, "", {1160, 240}, 44, {0, 110});
    engine::Image* fill = nullptr;
    auto& slider = look::bar(scene, "indirmeBari", &panel, {1100, 72}, {0, -90}, &fill);
    auto& bar = slider.gameObject().addComponent<dataBar>();
    bar.slider = &slider;
    bar.fill = fill;
    bar.uyariText = &message;
    bar.gradient = engine::Gradient{{0, look::kError}, {0.5f, look::kStar}, {1, look::kSuccess}};
    dd.indirmeBari = &bar;
    // Both members refer to the same bar: downloadOnayButton() sets its message through this one,
    // the progress code uses the other.
    dd.indirmeBar = &bar;
    dd.indirmePanel = &panel;

    // Failure part of the download panel: the message, a retry and a close.
    auto& hataImg = look::panel(scene, "hataPanel", &panel, {1300, 560});
    // A child of the download panel and of equal size, so it covers the progress display and is
    // visible only while that panel is shown.
    auto& hata = hataImg.gameObject();
    auto& hataText = look::label(scene, "hataText", &hata, "", {1160, 260}, 48, {0, 100});
    hataText.style.color = look::kInk;
    auto& retry = look::button(scene, "tekrarDene", &hata, "Tekrar dene", {420, 130}, {-230, -170},
                               look::kPrimary, look::kPrimaryLip, 44);
    // Shares its object name with the confirmation's close button on purpose of dispatch: both
    // lead to closeDownload().
    auto& close = look::button(scene, "kapat", &hata, "Kapat", {420, 130}, {230, -170},
                               look::kError, look::kErrorLip, 44);
    retry.onClick.add([h, &retry] {
        if (auto* d = h.get()) d->downloadOnayButton(retry.gameObject());
    });
    close.onClick.add([h, &close] {
        if (auto* d = h.get()) d->downloadOnayButton(close.gameObject());
    });
    dd.hataPanel = &hata;
    dd.hataText = &hataText;
    // Hidden only after everything is built; the confirmation, the progress and the failure are
    // each shown by their own step.
    hata.hide();
    onay.hide();
    panel.hide();
    return dd;
}

}  // namespace game
