#include "game/cache/activity_downloader.h"

#include <atomic>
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
    startGroup();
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
    if (group_ != Group::Running) startGroup();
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

engine::JobThreads& laterFlushes() {
    static engine::JobThreads thread(1);
    return thread;
}

// One batch of flushes for the whole group: the media and, beside them, the new records under a
// temporary name (a later start clears it). The records take their own name only once every file
// they stamp is durable, so no record ever names a file that a power cut could still lose.
void commitGroup(csmsDataDownload::GroupShared& g, const std::string& records) {
    std::vector<std::string> paths = g.paths;
    const std::string staged = g.recordsPath + ".tmp-group";
    const engine::FileResult written = engine::writeFileReplacing(staged, records);
    if (written) paths.push_back(staged);
    if (auto r = engine::flushFiles(paths); !r) {
        g.mediaError = r.error;
        if (written) engine::removeFile(staged);
        return;
    }
    if (!written) {
        g.recordsError = written.error;
        return;
    }
    if (std::rename(staged.c_str(), g.recordsPath.c_str()) != 0) {
        g.recordsError = "cannot rename " + staged + " to " + g.recordsPath;
        engine::removeFile(staged);
        return;
    }
    // The new name reaching the disk guards nothing (lost, it only means the next launch check
    // lists these questions again), so the activity need not wait for it.
    laterFlushes().run([path = g.recordsPath] {
        engine::PendingWork::Token busy;
        if (auto r = engine::flushFiles({path}); !r)
            engine::log::warning("update records not flushed: " + r.error);
    });
}

}  // namespace

void csmsDataDownload::fileFinished(const std::shared_ptr<GroupShared>& group, bool stored) {
    GroupShared& g = *group;
    if (!stored) g.failed.store(true);
    if (g.left.fetch_sub(1) != 1 || g.failed.load()) return;
    // The last file of a group without failures: the commit follows on this thread at once,
    // without waiting for the game thread's next frame.
    g.stamps = stampsFor(g.list);
    mergeStamps(g.records, g.stamps, g.unit, g.code);
    commitGroup(g, csmsLastUpdateController::encode(g.records));
    g.committed.store(true, std::memory_order_release);
}

void csmsDataDownload::startGroup() {
    group_ = Group::Running;
    groupDone_ = 0;
    failed_ = 0;
    auto g = std::make_shared<GroupShared>();
    g->left = int(imageUrl.size() + soundUrl.size());
    for (const auto& p : imageUrl)
        g->paths.push_back(cachePath(engine::AppPaths::dataDir(), p.imageName));
    for (const auto& s : soundUrl)
        g->paths.push_back(cachePath(engine::AppPaths::dataDir(), s.soundName));
    g->records = csmsLastUpdateController::update;
    g->list = dataUrlList;
    g->unit = DBMenager::uniteID.value_or("");
    g->code = DBMenager::csmsCode.value_or("");
    g->recordsPath = csmsLastUpdateController::recordsPath();
    shared_ = std::move(g);
}

engine::Task csmsDataDownload::fetch(std::string name, std::string url, bool picture,
                                     bool* stored) {
    *stored = false;
    const std::shared_ptr<GroupShared> group = shared_;
    if (!isMediaFileName(name)) {
        fileFinished(group, false);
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
        fileFinished(group, false);
        error("HATA : " + req->error());
        if (!picture) error("hatalı url" + req->redactedUrl());
        co_return;
    }
    // The check and the write run beside the game thread, so a group's files are handled in
    // parallel. The write is not flushed here: the group is flushed once before it is stamped,
    // by the thread that writes its last file.
    auto write = std::async(std::launch::async,
                            [path = cachePath(engine::AppPaths::dataDir(), name),
                             body = req->takeBody(), picture, group]() -> engine::FileResult {
                                engine::PendingWork::Token busy;
                                std::string why;
                                engine::FileResult r;
                                if (!isItsKind(picture, body, why))
                                    r.error = path + ": not kept, " +
                                              std::string(picture ? "no picture" : "no sound") +
                                              " (" + why + ")";
                                else
                                    r = engine::writeFileReplacing(path, body);
                                fileFinished(group, r.ok());
                                return r;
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
    // Every file is stored; the thread that wrote the last one flushes the group and writes the
    // stamped records. Memory takes the stamps only once the disk holds the files.
    const std::shared_ptr<GroupShared> g = shared_;
    co_await engine::waitUntil([&g] { return g->committed.load(std::memory_order_acquire); });
    if (!g->mediaError.empty()) {
        error("HATA : " + g->mediaError);
        group_ = Group::None;
        if (onFailed) onFailed(firstFailed_);
        co_return;
    }
    // As before a failed records write: the media are on disk, so the activity still opens and
    // the next launch check simply lists these questions again.
    if (!g->recordsError.empty()) error("update records not written: " + g->recordsError);
    questinSaveModelList = g->stamps;
    mergeStamps(questinSaveModelList, g->unit, g->code);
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

std::vector<csmsDataDownload::questinSaveModel> csmsDataDownload::stampsFor(
    const std::vector<dataUrlModel>& list) {
    std::vector<questinSaveModel> out;
    out.reserve(list.size());
    for (const auto& d : list) {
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
    questinSaveModelList = stampsFor(dataUrlList);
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
