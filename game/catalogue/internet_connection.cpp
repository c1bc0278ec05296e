/*
 * Runs start-up as a coroutine: a probe request chooses between the online and offline paths,
 * which can lead to the menu, a warning or the catalogue's own flow. A missing network is reported
 * through checkNet, which update() turns into a warning, while a catalogue request that goes wrong
 * calls showWarning() directly. The warning's buttons lead back in: retryGame() reopens the scene,
 * and offlineDevam() opens the menu from the stored catalogue.
 */
#include "game/catalogue/internet_connection.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/net/web_request.h"
#include "engine/platform/application.h"
#include "engine/platform/file_util.h"
#include "engine/platform/settings.h"
#include "game/catalogue/game_config.h"
#include "game/catalogue/scenes.h"
#include "game/catalogue/settings_keys.h"

namespace game {

void InternetConnection::start() {
    if (auto* p = indirmePanel.get()) p->show();
    if (auto* p = uyariPanel.get()) p->hide();
    // Runs before the coroutine starts, so the 0 is already stored when a catalogue request goes
    // out.
    offlineJsonAra();
    startCoroutine(internetConnectionCheck());
}

void InternetConnection::update() {
    if (!checkNet) return;
    showWarning(kFirstConnectionText, false);
    checkNet = false;
}

void InternetConnection::offlineJsonAra() {
    auto* fb = firebase.get();
    if (fb && !engine::fileExists(fb->offlineCopyPath()))
        engine::Settings::instance().setInt(settingsKey::ilkGiriskq4, 0);
}

engine::Task InternetConnection::internetConnectionCheck() {
    // The waiting panel goes on screen first: starting the network costs more than the frame.
    co_await engine::endOfFrame();
    const GameConfig& cfg = gameConfig();
    auto probe = engine::WebRequest::get(cfg.probeUrl);
    probe->setConnectTimeout(cfg.connectTimeoutSec).setTimeout(cfg.totalTimeoutSec);
    probe->send();
    co_await probe;
    auto* fb = firebase.get();
    if (!fb) co_return;
    if (!probe->ok()) {
        engine::log::warning("HATA : " + probe->error());
        engine::log::warning("Bağlantı hatası veya internet yok");
        // The && keeps notConnectionInternet() from running without a stored file. If the file is
        // missing or that call returns false, the imported reply is tried next, and the warning
        // comes last.
        if (engine::fileExists(fb->offlineCopyPath()) && fb->notConnectionInternet()) {
            if (auto* p = indirmePanel.get()) p->hide();
            engine::SceneManager::load("menu");
            checkNet = false;
        } else if (fb->loadImportedReply()) {
            // A first start from a USB stick or SD card: the reply's flow goes on as online.
            checkNet = false;
        } else {
            checkNet = true;
        }
        co_return;
    }
    engine::log::info("Bağlantı başarılı");
    co_await fb->getDataFromAPi();
    // Failed offers the offline button only if the fallback has already loaded the copy. Refused
    // and BadReply ask offerStoredCopy() instead, so offlineDevam() still has to load it.
    switch (fb->lastOutcome) {
        case firebaseController::RequestOutcome::MenuOpened:
        case firebaseController::RequestOutcome::BulkDownloadOffered:
        case firebaseController::RequestOutcome::None:
            break;
        case firebaseController::RequestOutcome::Failed:
            showWarning(kRequestFailedText, fb->fallbackLoaded);
            break;
        case firebaseController::RequestOutcome::Refused:
            showWarning(kRequestRefusedText, fb->offerStoredCopy());
            break;
        case firebaseController::RequestOutcome::BadReply:
            showWarning(kBadReplyText, fb->offerStoredCopy());
            break;
    }
}

void InternetConnection::showWarning(const std::string& text, bool offerOffline) {
    if (auto* t = uyariText.get())
        t->setText(offerOffline ? text + "\n" + kOfflineChoiceText : text);
    auto* panel = uyariPanel.get();
    if (!panel) return;
    // Set before the row is collected, because only active buttons get a place in it.
    if (auto* b = panel->findChild("offlineDevam")) b->setActive(offerOffline);
    // Centre the row of buttons that are shown.
    std::vector<engine::GameObject*> row;
    for (const char* name : {"retryGame", "offlineDevam", "quidGame"})
        if (auto* b = panel->findChild(name); b && b->activeSelf()) row.push_back(b);
    constexpr float kSpacing = 420;
    // Spreads the row around x = 0: three buttons land at -420, 0 and 420, two at -210 and 210. An
    // empty row skips the loop, so the wrapped size() - 1 is never used.
    for (size_t i = 0; i < row.size(); ++i)
        row[i]->transform().localPosition.x = (float(i) - float(row.size() - 1) / 2) * kSpacing;
    if (auto* p = indirmePanel.get()) p->hide();
    panel->show();
}

void InternetConnection::quidGame() {
    engine::Application::quit();
}

void InternetConnection::retryGame() {
    engine::SceneManager::load(kStartScene);
}

void InternetConnection::offlineDevam() {
    auto* fb = firebase.get();
    if (!fb) return;
    // The failed request's fallback has already loaded the copy; a refusal only kept it aside.
    if (!fb->fallbackLoaded && !fb->useStoredCopy()) return;
    if (!firebaseController::proje) return;
    // The menu opens only once this succeeds. On false the warning comes back without the offline
    // button.
    if (!fb->updateRecords()) {
        showWarning(kBadReplyText, false);
        return;
    }
    engine::SceneManager::load("menu");
}

}  // namespace game
