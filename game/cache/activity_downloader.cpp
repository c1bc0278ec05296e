#include "game/cache/activity_downloader.h"

#include <chrono>
#include <future>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_manager.h"
#include "engine/net/web_request.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/file_util.h"
#include "game/cache/cache_names.h"
#include "game/cache/update_records.h"
#include "game/catalogue/db_menager.h"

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
    if (!imageUrl.empty()) {
        group_ = Group::Images;
        groupDone_ = 0;
        failed_ = 0;
        // Copies: a coroutine must not hold references into a list that may be refilled.
        auto pictures = imageUrl;
        for (const auto& p : pictures) startCoroutine(downloadImage(p.imageName, p.imageUrl));
    } else {
        downloadStartSound();
    }
}

void csmsDataDownload::downloadStartSound() {
    if (soundUrl.empty()) {
        jsonSave();
        return;
    }
    group_ = Group::Sounds;
    groupDone_ = 0;
    failed_ = 0;
    auto sounds = soundUrl;
    for (const auto& s : sounds) startCoroutine(downloadSound(s.soundName, s.sounUrl));
}

engine::Task csmsDataDownload::fetch(std::string name, std::string url, bool picture,
                                     bool* stored) {
    *stored = false;
    if (!isPlainFileName(name)) {
        // Never a path: a name from the server with a separator or dots could leave the cache.
        error("HATA : not a plain cache file name: \"" + name + "\"");
        if (!picture) error("hatalı url" + url);
        co_return;
    }
    auto req = engine::WebRequest::get(url);
    req->send();
    co_await req;
    if (!req->ok()) {
        error("HATA : " + req->error());
        if (!picture) error("hatalı url" + req->redactedUrl());
        co_return;
    }
    // The write (flushed to the disk) runs beside the game thread, so a group's files are stored
    // in parallel instead of one flush after another.
    auto write =
        std::async(std::launch::async,
                   [path = cachePath(engine::AppPaths::dataDir(), name), body = req->takeBody()] {
                       engine::PendingWork::Token busy;
                       return engine::writeFileAtomic(path, body);
                   });
    co_await engine::waitUntil(
        [&write] { return write.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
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
    groupFileDone(Group::Images, stored, name);
}

engine::Task csmsDataDownload::downloadSound(std::string name, std::string url) {
    bool stored = false;
    co_await fetch(name, std::move(url), false, &stored);
    groupFileDone(Group::Sounds, stored, name);
}

void csmsDataDownload::groupFileDone(Group g, bool stored, const std::string& name) {
    if (g != group_) return;
    ++groupDone_;
    if (stored) {
        ++indirilenNesneSayisi;
        if (auto* bar = indirmeBari.get()) bar->SetDataValue(float(indirilenNesneSayisi));
    } else if (failed_++ == 0) {
        firstFailed_ = name;
    }
    int groupSize = static_cast<int>(g == Group::Images ? imageUrl.size() : soundUrl.size());
    if (groupDone_ < groupSize) return;
    if (failed_ > 0) {
        group_ = Group::None;
        if (onFailed) onFailed(firstFailed_);
        return;
    }
    if (g == Group::Images && indirilenNesneSayisi == static_cast<int>(imageUrl.size()))
        downloadStartSound();
    else if (g == Group::Sounds && indirilenNesneSayisi == indirilecekNesneSayisi)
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
