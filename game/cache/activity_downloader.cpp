#include "game/cache/activity_downloader.h"

#include <chrono>
#include <future>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_manager.h"
#include "engine/media/media_loader.h"
#include "engine/net/web_request.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/file_util.h"
#include "game/cache/cache_names.h"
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

// The body must be what the question will load: a picture that decodes, or a sound that does.
// A login page or an empty reply with status 200 is a failed download, not a cached file.
bool decodesAs(bool picture, const std::string& body, std::string& why) {
    if (picture)
        return bool(
            engine::MediaLoader::decodePictureMemory(body.data(), body.size(), "the picture", why));
    return engine::AudioClip::loadMemory(body.data(), body.size(), why, "the sound") != nullptr;
}

template <class F>
engine::Task awaitWorker(std::future<F>& job) {
    co_await engine::waitUntil(
        [&job] { return job.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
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
                                if (!decodesAs(picture, body, why))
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
    // One flush for the whole group, before the records say the files are there.
    std::vector<std::string> paths;
    for (const auto& p : imageUrl)
        paths.push_back(cachePath(engine::AppPaths::dataDir(), p.imageName));
    for (const auto& s : soundUrl)
        paths.push_back(cachePath(engine::AppPaths::dataDir(), s.soundName));
    auto flush = std::async(std::launch::async, [paths = std::move(paths)] {
        engine::PendingWork::Token busy;
        return engine::flushFiles(paths);
    });
    co_await awaitWorker(flush);
    if (auto r = flush.get(); !r) {
        error("HATA : " + r.error);
        group_ = Group::None;
        if (onFailed) onFailed(firstFailed_);
        co_return;
    }
    jsonSave();
}

void csmsDataDownload::mergeStamps(const std::vector<questinSaveModel>& stamps,
                                   const std::string& uniteID, const std::string& csmsCode) {
    using rec = csmsLastUpdateController;
    auto& units = rec::update.uniteList;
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

void csmsDataDownload::jsonSave() {
    questinSaveModelList.clear();
    for (const auto& d : dataUrlList) {
        questinSaveModel s;
        s.key = d.key;
        s.imageName = d.imageName;
        s.soundName = d.soundName;
        s.soundUpdateDate = engine::DateTime::now().toGeneralForm();
        s.questionLastUpdateDate = engine::DateTime::now().toGeneralForm();
        s.imageUpdateDate = engine::DateTime::now().toGeneralForm();
        questinSaveModelList.push_back(std::move(s));
    }
    mergeStamps(questinSaveModelList, DBMenager::uniteID.value_or(""),
                DBMenager::csmsCode.value_or(""));
    // A failed write is logged by save(); the media are on disk, so the activity still opens and
    // the next launch check simply lists these questions again.
    csmsLastUpdateController::save(csmsLastUpdateController::update);
    finished_ = true;
    group_ = Group::None;
    engine::SceneManager::load(sahneName);
}

}  // namespace game
