#pragma once
// The bulk downloader of the start scene: offers the project's media archives named by the
// catalogue reply, and on confirmation downloads them one after another on a worker thread,
// extracts their files into the app data directory and deletes the archives. The game thread
// refreshes the bar once per frame and finishes in the frame after the worker's flag is set.
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/cache/data_bar.h"
#include "game/catalogue/firebase_controller.h"
#include "game/catalogue/game_config.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace game {

class dataDownoad : public engine::Behaviour {
  public:
    struct imageUrlClass {
        std::string imageURL;
        std::string imageKey;
        std::string imageName;
        /// Bytes.
        double imageSize = 0;
    };
    struct soundUrlClass {
        std::string soundURL;
        std::string soundKey;
        std::string soundName;
        /// Bytes.
        double soundSize = 0;
    };

    /// The catalogue object of the start scene.
    engine::Handle<firebaseController> firebase;
    /// The bar whose label gets the collecting message.
    engine::Handle<dataBar> indirmeBar;
    /// The download panel (shows the bar) and the confirmation panel with its question.
    engine::Handle<engine::GameObject> indirmePanel;
    engine::Handle<engine::GameObject> downloadOnayPanel;
    engine::Handle<engine::Text> downloadOnayAciklamaText;
    /// What dataDownloading selected (they only decide the announced size).
    std::vector<imageUrlClass> indirilecekImageUrlist;
    std::vector<soundUrlClass> indirilecekSoundUrlist;
    float indirilecekToplamNesneSayisi = 0;
    float indirilenNesne = 0;
    /// The bar that shows progress.
    engine::Handle<dataBar> indirmeBari;
    /// MiB received so far over all archives. Written by the worker, read every frame.
    std::atomic<float> indirilenToplamBoyut{0};
    /// Announced total, bytes.
    double indirilecekToplamBoyut = 0;
    engine::Handle<engine::Button> downloadOnayBtn;
    engine::Handle<engine::Button> downloadKapatBtn;
    /// Bytes still to come: the total before the download, then the rest of the current archive.
    /// Written by the worker, read every frame.
    std::atomic<double> kalanIndirmeBoyutu{0};
    /// The download has started; the bar is refreshed every frame from then on.
    bool downloadBasladi = false;
    /// Set by the worker (release) once every archive is extracted and deleted.
    std::atomic<bool> tumDosyalarIndi{false};
    /// Unit words of size texts.
    static constexpr std::array<const char*, 6> boyutArray = {"Bytes", "KB", "MB",
                                                              "GB",    "TB", "PB"};

    /// Copy of the app data directory for the worker, made on the game thread before it starts.
    static inline std::string dataDirCopy;
    /// Copy of the content server's base address for the worker ("~" in archive addresses).
    static inline std::string baseUrlCopy;
    /// Copy of the side-load folder when the reply came from it, else empty: archives are then
    /// read from its "archives/" instead of downloaded.
    static inline std::string importDirCopy;

    // ---- Failure panel (a failed archive offers a retry and a close). ----
    /// Shown in the download panel after a failed archive, with the retry and close buttons.
    engine::Handle<engine::GameObject> hataPanel;
    engine::Handle<engine::Text> hataText;
    /// The message of a failed archive.
    static constexpr const char* kFailedMessage =
        "İndirme tamamlanamadı. Lütfen internet bağlantınızı kontrol edip tekrar deneyiniz.";

    void start() override;
    void update() override;
    void onDestroy() override;

    /// Prepares the archive download from the last catalogue reply and asks; with no archives
    /// opens the menu through the loading scene. Game thread.
    void downloadFiles();
    /// Prepares from the catalogue records (media changed since the last bulk download) and asks;
    /// with nothing selected opens the menu directly. Game thread.
    void dataDownloading();
    /// Fills and shows the confirmation panel. Game thread.
    void downloadOnay();
    /// The confirm button ("onay"), the close button ("kapat") and the retry button
    /// ("tekrarDene"), by the button object's name. Game thread.
    void downloadOnayButton(engine::GameObject& button);

    /// Downloads, stores, extracts and removes one archive; throws std::runtime_error with the
    /// reason on failure. Download worker (reads only the class-level copies).
    void DownloadZipFile(const firebaseController::FileModel& zip);
    /// The first half of DownloadZipFile: streams the archive to a temporary file as it
    /// arrives, checks its length and gives it its name; returns its path. Download worker;
    /// throws on failure (and takes back the progress it had counted).
    std::string receiveArchive(const firebaseController::FileModel& zip);
    /// Closes and removes a partial archive, takes its `counted` bytes back from the progress
    /// and throws `why`.
    [[noreturn]] void abandonArchive(int fd, const std::string& temp, std::int64_t counted,
                                     const std::string& why);
    /// receiveArchive for a side-loaded project: copies importDirCopy/archives/`fileName` into
    /// the open temporary file `fd` (`temp`), checks it has the listed size and gives it its
    /// name. Download worker; throws on failure.
    std::string copyImportedArchive(const firebaseController::FileModel& zip,
                                    const std::string& fileName, int fd, const std::string& temp,
                                    const std::string& archivePath);
    /// The second half: extracts every safe entry into the directory copy within the size
    /// limits, then clearZipFiles.
    void extractArchive(const std::string& archivePath);
    /// Deletes every file directly in `directory` whose extension is exactly ".zip". Any thread.
    static void clearZipFiles(const std::string& directory);
    /// The size text of a byte count: one decimal in the culture's number format, then the unit
    /// ("150,0 MB"). A value moves to the next unit only above 512 of the current one. Any thread.
    static std::string FormatSize(double bytes);

    /// True while the worker thread runs.
    bool working() const { return working_.load(std::memory_order_acquire); }
    /// True after a failed archive until a retry; the error text is in lastError().
    bool failed() const { return failedShown_; }
    const std::string& lastError() const { return errorText_; }

    const char* typeName() const override { return "dataDownoad"; }

  private:
    void startWorker(size_t fromIndex);
    void joinWorker();
    void complete();
    void showFailure();
    void closeDownload();
    /// Stamps the update records of every question whose media this download delivered.
    void stampDelivered();

    std::vector<firebaseController::FileModel> archives_;
    // Time-outs and limits for the worker, copied on the game thread before it starts.
    GameConfig limitsCopy_;
    std::thread worker_;
    std::atomic<bool> working_{false};
    std::atomic<bool> cancel_{false};
    std::atomic<bool> failedFlag_{false};
    // Written by the worker before failedFlag_ is released; read after acquiring it.
    size_t failedIndex_ = 0;
    std::string errorText_;
    bool failedShown_ = false;
    // Media names the archives brought; written by the worker, read after it is joined.
    std::vector<std::string> delivered_;
};

/// Builds the confirmation panel, the download panel with its bar and the failure panel on
/// `canvas` (a UI object of the start scene), and a dataDownoad bound to them and to `firebase`,
/// on an object "dataDownoad". Both panels start hidden. Game thread.
dataDownoad& addBulkDownload(engine::Scene& scene, engine::GameObject& canvas,
                             firebaseController& firebase);

}  // namespace game
