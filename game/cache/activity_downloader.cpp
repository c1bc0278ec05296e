#include "game/cache/activity_downloader.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_manager.h"
#include "engine/net/web_request.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/file_util.h"
#include "engine/platform/job_threads.h"
#include "game/cache/cache_names.h"
#include "game/cache/media_check.h"
#include "game/cache/update_records.h"
#include "game/catalogue/game_config.h"
#include "game/catalogue/selection_state.h"

namespace game {

using engine::log::error;
using engine::log::info;

void csmsDataDownload::dataDownload(engine::GameObject& button) {
    sahneName = button.tag;
    info("indrilecek nesne sayısı" + std::to_string(dataUrlList.size()));
    imageUrl.clear();
    soundUrl.clear();
    for (const auto& d : dataUrlList) {
        if (!d.imageName.empty()) imageUrl.push_back({d.imageName, d.imageUrl});
        if (!d.soundName.empty()) soundUrl.push_back({d.soundName, d.sounUrl});
    }
    indirilecekNesneSayisi = static_cast<int>(imageUrl.size() + soundUrl.size());
    if (auto* bar = indirmeBari.get()) {
        bar->indirilecekToplamSayi = float(indirilecekNesneSayisi);
        bar->SetMaxValue(float(indirilecekNesneSayisi));
        bar->SetDataValue(0);
    }
    indirilenNesneSayisi = 0;
    finished_ = false;
    downloadFiles();
}

void csmsDataDownload::downloadFiles() {
    group_ = Group::Running;
    groupDone_ = 0;
    failed_ = 0;
    if (imageUrl.empty() && soundUrl.empty()) {
        jsonSave();
        return;
    }
    // Copies: a coroutine must not hold references into a list that may be refilled.
    auto pictures = imageUrl;
    for (const auto& p : pictures) startCoroutine(downloadImage(p.imageName, p.imageUrl));
    // The sounds go out beside the pictures: the group takes one round trip, not two.
    downloadStartSound();
}

void csmsDataDownload::downloadStartSound() {
    if (group_ != Group::Running) {
        group_ = Group::Running;
        groupDone_ = 0;
        failed_ = 0;
    }
    if (soundUrl.empty()) {
        if (imageUrl.empty()) jsonSave();
        return;
    }
    auto sounds = soundUrl;
    for (const auto& s : sounds) startCoroutine(downloadSound(s.soundName, s.sounUrl));
}

namespace {

// The body must be what the question will load: a whole picture, or a whole sound. A login page
// or an empty reply with status 200 is a failed download, not a cached file.
bool isItsKind(bool picture, const std::string& body, std::string& why) {
    return picture ? isWholePicture(body, why) : isWholeSound(body, why);
}

template <class F>
engine::Task awaitWorker(std::future<F>& job) {
    co_await engine::waitUntil(
        [&job] { return job.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
}

struct GroupCommit {
    /// Set when a file of the group (or the staged records) did not reach the disk.
    std::string mediaError;
    /// Set when the records could not take their name; the media are durable then.
    std::string recordsError;
};

engine::JobThreads& laterFlushes() {
    static engine::JobThreads thread(1);
    return thread;
}

// One batch of flushes for the whole group: the media and, beside them, the new records under a
// temporary name (a later start clears it). The records take their own name only once every file
// they stamp is durable, so no record ever names a file that a power cut could still lose.
GroupCommit commitGroup(std::vector<std::string> paths, const std::string& recordsPath,
                        const std::string& records) {
    GroupCommit out;
    const std::string staged = recordsPath + ".tmp-group";
    const engine::FileResult written = engine::writeFileReplacing(staged, records);
    if (written) paths.push_back(staged);
    if (auto r = engine::flushFiles(paths); !r) {
        out.mediaError = r.error;
        if (written) engine::removeFile(staged);
        return out;
    }
    if (!written) {
        out.recordsError = written.error;
        return out;
    }
    if (std::rename(staged.c_str(), recordsPath.c_str()) != 0) {
        out.recordsError = "cannot rename " + staged + " to " + recordsPath;
        engine::removeFile(staged);
        return out;
    }
    // The new name reaching the disk guards nothing (lost, it only means the next launch check
    // lists these questions again), so the activity need not wait for it.
    laterFlushes().run([recordsPath] {
        engine::PendingWork::Token busy;
        if (auto r = engine::flushFiles({recordsPath}); !r)
            engine::log::warning("update records not flushed: " + r.error);
    });
    return out;
}

}  // namespace

engine::Task csmsDataDownload::fetch(std::string name, std::string url, bool picture,
                                     bool* stored) {
    *stored = false;
    if (!isMediaFileName(name)) {
        // Never a path nor one of the game's own files: a name from the server with a separator
        // or dots could leave the cache, and "kq4.json" would replace the catalogue.
        error("HATA : not a cache file name for media: \"" + name + "\"");
        if (!picture) error("hatalı url" + url);
        co_return;
    }
    const GameConfig& cfg = gameConfig();
    auto req = engine::WebRequest::get(url);
    // No total time: a slow but moving transfer goes on, a stall ends after the request
    // time-out.
    req->setConnectTimeout(cfg.connectTimeoutSec)
        .setTimeout(0)
        .setLowSpeedLimit(cfg.lowSpeedBytesPerSec, cfg.totalTimeoutSec)
        .setMaxBodyBytes(cfg.maxMediaBytes);
    req->send();
    co_await req;
    if (!req->ok()) {
        error("HATA : " + req->error());
        if (!picture) error("hatalı url" + req->redactedUrl());
        co_return;
    }
    // The check and the write run beside the game thread, so a group's files are handled in
    // parallel. The write is not flushed here: the group is flushed once before it is stamped.
    auto write = std::async(std::launch::async,
                            [path = cachePath(engine::AppPaths::dataDir(), name),
                             body = req->takeBody(), picture]() -> engine::FileResult {
                                engine::PendingWork::Token busy;
                                std::string why;
                                if (!isItsKind(picture, body, why))
                                    return {path + ": not kept, " +
                                            std::string(picture ? "no picture" : "no sound") +
                                            " (" + why + ")"};
                                return engine::writeFileReplacing(path, body);
                            });
    co_await awaitWorker(write);
    auto written = write.get();
    if (!written) {
        error("HATA : " + written.error);
        co_return;
    }
    info(picture ? "indirme yapıldı res" : "indirme yapıldı sound");
    *stored = true;
}

engine::Task csmsDataDownload::downloadImage(std::string name, std::string url) {
    bool stored = false;
    co_await fetch(name, std::move(url), true, &stored);
    groupFileDone(stored, name);
}

engine::Task csmsDataDownload::downloadSound(std::string name, std::string url) {
    bool stored = false;
    co_await fetch(name, std::move(url), false, &stored);
    groupFileDone(stored, name);
}

void csmsDataDownload::groupFileDone(bool stored, const std::string& name) {
    if (group_ != Group::Running) return;
    ++groupDone_;
    if (stored) {
        ++indirilenNesneSayisi;
        if (auto* bar = indirmeBari.get()) bar->SetDataValue(float(indirilenNesneSayisi));
    } else if (failed_++ == 0) {
        firstFailed_ = name;
    }
    if (groupDone_ < indirilecekNesneSayisi) return;
    if (failed_ > 0) {
        group_ = Group::None;
        if (onFailed) onFailed(firstFailed_);
        return;
    }
    group_ = Group::Flushing;
    startCoroutine(flushAndSave());
}

engine::Task csmsDataDownload::flushAndSave() {
    // The stamps are taken now, merged into a copy of the records and written beside the media
    // in one flush; memory takes them only once the disk holds the files.
    questinSaveModelList = stampsNow();
    const std::string unit = DBMenager::uniteID.value_or("");
    const std::string code = DBMenager::csmsCode.value_or("");
    auto records = csmsLastUpdateController::update;
    mergeStamps(records, questinSaveModelList, unit, code);
    std::vector<std::string> paths;
    for (const auto& p : imageUrl)
        paths.push_back(cachePath(engine::AppPaths::dataDir(), p.imageName));
    for (const auto& s : soundUrl)
        paths.push_back(cachePath(engine::AppPaths::dataDir(), s.soundName));
    auto commit =
        std::async(std::launch::async,
                   [paths = std::move(paths), recordsPath = csmsLastUpdateController::recordsPath(),
                    text = csmsLastUpdateController::encode(records)]() mutable {
                       engine::PendingWork::Token busy;
                       return commitGroup(std::move(paths), recordsPath, text);
                   });
    co_await awaitWorker(commit);
    const GroupCommit done = commit.get();
    if (!done.mediaError.empty()) {
        error("HATA : " + done.mediaError);
        group_ = Group::None;
        if (onFailed) onFailed(firstFailed_);
        co_return;
    }
    // As before a failed records write: the media are on disk, so the activity still opens and
    // the next launch check simply lists these questions again.
    if (!done.recordsError.empty()) error("update records not written: " + done.recordsError);
    mergeStamps(questinSaveModelList, unit, code);
    finish();
}

void csmsDataDownload::mergeStamps(const std::vector<questinSaveModel>& stamps,
                                   const std::string& uniteID, const std::string& csmsCode) {
    mergeStamps(csmsLastUpdateController::update, stamps, uniteID, csmsCode);
}

void csmsDataDownload::mergeStamps(csmsLastUpdateController::updateModel& records,
                                   const std::vector<questinSaveModel>& stamps,
                                   const std::string& uniteID, const std::string& csmsCode) {
    using rec = csmsLastUpdateController;
    auto& units = records.uniteList;
    rec::uniteUpdateModel* unit = nullptr;
    for (auto& u : units)
        if (u.unitName == uniteID) {
            unit = &u;
            break;
        }
    if (!unit) {
        units.push_back({uniteID, {}});
        unit = &units.back();
    }
    rec::csmsUpdateModel* act = nullptr;
    for (auto& a : unit->csmsUpdateList)
        if (a.csmsCode == csmsCode) {
            act = &a;
            break;
        }
    if (!act) {
        unit->csmsUpdateList.push_back({csmsCode, {}});
        act = &unit->csmsUpdateList.back();
    }
    for (const auto& s : stamps) {
        rec::questinUpdateModel* q = nullptr;
        for (auto& e : act->questionUpdateList)
            if (e.key == s.key) {
                q = &e;
                break;
            }
        if (q) {
            q->imageName = s.imageName;
            q->imageUpdateDate = s.imageUpdateDate;
            q->soundUpdateDate = s.soundUpdateDate;
            q->soundName = s.soundName;
        } else {
            rec::questinUpdateModel n;
            n.key = s.key;
            n.imageUpdateDate = s.imageUpdateDate;
            n.imageName = s.imageName;
            n.soundUpdateDate = s.soundUpdateDate;
            n.soundName = s.soundName;
            act->questionUpdateList.push_back(std::move(n));
        }
    }
}

std::vector<csmsDataDownload::questinSaveModel> csmsDataDownload::stampsNow() const {
    std::vector<questinSaveModel> out;
    out.reserve(dataUrlList.size());
    for (const auto& d : dataUrlList) {
        questinSaveModel s;
        s.key = d.key;
        s.imageName = d.imageName;
        s.soundName = d.soundName;
        s.soundUpdateDate = engine::DateTime::now().toGeneralForm();
        s.questionLastUpdateDate = engine::DateTime::now().toGeneralForm();
        s.imageUpdateDate = engine::DateTime::now().toGeneralForm();
        out.push_back(std::move(s));
    }
    return out;
}

void csmsDataDownload::jsonSave() {
    questinSaveModelList = stampsNow();
    mergeStamps(questinSaveModelList, DBMenager::uniteID.value_or(""),
                DBMenager::csmsCode.value_or(""));
    // A failed write is logged by save(); the media are on disk, so the activity still opens and
    // the next launch check simply lists these questions again.
    csmsLastUpdateController::save(csmsLastUpdateController::update);
    finish();
}

void csmsDataDownload::finish() {
    finished_ = true;
    group_ = Group::None;
    engine::SceneManager::load(sahneName);
}

}  // namespace game
