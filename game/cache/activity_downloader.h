#pragma once
// The per-activity downloader of the menu scene: fetches one activity's missing or outdated
// pictures and sounds, every request in flight at once, keeps each file whole under its cache
// name once it decodes as its kind, flushes the group to the disk once, stamps the update
// records and opens the activity scene.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/json/date_time.h"
#include "game/cache/data_bar.h"
#include "game/cache/update_records.h"

namespace engine {
class GameObject;
}

namespace game {

class csmsDataDownload : public engine::Behaviour {
  public:
    /// One question that needs media (filled by the launch checks).
    struct dataUrlModel {
        std::string key;
        /// Cache name of the picture; empty when there is none.
        std::string imageName;
        std::string imageUrl;
        /// Cache name of the sound; empty when there is none.
        std::string soundName;
        std::string sounUrl;
        /// The question's catalogue date (not used here).
        engine::DateTime lastUpdateDate;
    };
    struct imageUrlClass {
        std::string imageName;
        std::string imageUrl;
    };
    struct soundUrlClass {
        std::string soundName;
        std::string sounUrl;
    };
    /// One question's stamp before it is merged into the update records. Local times in the
    /// general date-and-time form.
    struct questinSaveModel {
        std::string key;
        std::string imageName;
        std::string imageUpdateDate;
        std::string soundName;
        std::string soundUpdateDate;
        std::string questionLastUpdateDate;
    };

    /// The download list.
    std::vector<dataUrlModel> dataUrlList;
    /// The stamps of this download (filled by jsonSave).
    std::vector<questinSaveModel> questinSaveModelList;
    /// The pictures and sounds to fetch.
    std::vector<imageUrlClass> imageUrl;
    std::vector<soundUrlClass> soundUrl;
    /// The progress bar.
    engine::Handle<dataBar> indirmeBari;
    /// Files to fetch, files stored so far.
    int indirilecekNesneSayisi = 0;
    int indirilenNesneSayisi = 0;
    /// The scene to open.
    std::string sahneName;

    /// Called on the game thread once every request of a group has finished and at least one
    /// of them failed (the argument says which file); nothing is stamped then. The menu shows
    /// its warning from here.
    std::function<void(const std::string& failedName)> onFailed;

    /// Starts the download for the activity button `button` (its tag names the scene). Returns at
    /// once; the requests run as timed step sequences of this behaviour. Game thread.
    void dataDownload(engine::GameObject& button);
    /// Starts every picture and, beside them, every sound (the final step when there is
    /// nothing).
    void downloadFiles();
    /// Starts the sounds (called by downloadFiles; the final step when there is nothing).
    void downloadStartSound();
    /// One file: GET `url`, store it as `name` in the app data directory.
    engine::Task downloadImage(std::string name, std::string url);
    engine::Task downloadSound(std::string name, std::string url);
    /// Stamps every listed question with the current time, writes the update records and opens
    /// `sahneName`.
    void jsonSave();

    /// Failures in the running group so far.
    int failedCount() const { return failed_; }
    /// True once jsonSave has run.
    bool finished() const { return finished_; }

    const char* typeName() const override { return "csmsDataDownload"; }

    /// Picture/sound stamps of one download merged into the process-wide update records for unit
    /// `uniteID` and activity code `csmsCode` (entries created when missing). Game thread.
    static void mergeStamps(const std::vector<questinSaveModel>& stamps, const std::string& uniteID,
                            const std::string& csmsCode);
    /// The same into `records`.
    static void mergeStamps(csmsLastUpdateController::updateModel& records,
                            const std::vector<questinSaveModel>& stamps, const std::string& uniteID,
                            const std::string& csmsCode);

    /// What a running group shares with the threads that write and commit its files: fixed
    /// when the group starts, the results written before `committed` is set.
    struct GroupShared {
        std::atomic<int> left{0};
        std::atomic<bool> failed{false};
        std::vector<std::string> paths;
        csmsLastUpdateController::updateModel records;
        std::vector<dataUrlModel> list;
        std::string unit, code, recordsPath;
        std::vector<questinSaveModel> stamps;
        std::string mediaError, recordsError;
        std::atomic<bool> committed{false};
    };

  private:
    enum class Group { None, Running, Flushing };
    void startGroup();
    /// One file of `group` is done (stored or not). Any thread; the last of a group without
    /// failures commits the group.
    static void fileFinished(const std::shared_ptr<GroupShared>& group, bool stored);
    /// Fetches, checks and stores one file; true when it was stored.
    engine::Task fetch(std::string name, std::string url, bool picture, bool* stored);
    void groupFileDone(bool stored, const std::string& name);
    /// The final step of a group: the stored files and the stamped records flushed to the disk
    /// together off the game thread, then the stamps in memory and the scene.
    engine::Task flushAndSave();
    /// One stamp per question of `list` at the current time. Any thread.
    static std::vector<questinSaveModel> stampsFor(const std::vector<dataUrlModel>& list);
    /// Marks the download finished and opens `sahneName`.
    void finish();

    Group group_ = Group::None;
    int groupDone_ = 0;
    int failed_ = 0;
    std::string firstFailed_;
    bool finished_ = false;
    std::shared_ptr<GroupShared> shared_;
};

}  // namespace game
