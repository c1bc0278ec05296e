/*
 * Fetches the catalogue from the content server and keeps it in one process-wide slot, with copies
 * on disk to fall back on. getDataFromAPi builds the address from the settings, awaits the request
 * and passes the body to handleReply, or turns to fallback when the request fails. handleReply
 * fills the slot, writes the copies, updates the media records and then offers archives or opens
 * the menu. notConnectionInternet fills the same slot from disk without a request.
 */
#include "game/catalogue/firebase_controller.h"

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/net/web_request.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/file_util.h"
#include "engine/platform/settings.h"
#include "game/catalogue/game_config.h"
#include "game/catalogue/selection_state.h"
#include "game/catalogue/settings_keys.h"

namespace game {

namespace {

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

std::string percentEncode(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    // Bytes are unsigned because a negative char would make `c >> 4` negative and index before the
    // table. Byte 0xC3 picks hex[12] and hex[3], giving "%C3"; '&' (0x26) gives "%26".
    for (unsigned char c : s) {
        if (unreserved(c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string firebaseController::catalogueCopyPath() const {
    return engine::AppPaths::dataDir() + "/" + jsonId + ".json";
}

// handleReply writes this file along with the other copy; notConnectionInternet reads this one,
// while fallback reads the other.
std::string firebaseController::offlineCopyPath() const {
    return engine::AppPaths::dataDir() + "/" + jsonId + "offline.json";
}

std::string firebaseController::requestAddress(std::string_view base, std::string_view projectId,
                                               const engine::DateTime& lastUpdate,
                                               int firstDownload) {
    std::string url(base);
    url += "/api/values/getData?projectId=";
    // The id comes from configuration; encoding it keeps a stray '&' or '#' from adding or
    // cutting query keys. Ordinary ids (letters, digits, '-') are unchanged.
    url += percentEncode(projectId);
    url += "&lastUpdateDate=";
    url += lastUpdate.toProgramForm();
    url += "&firstDownload=";
    url += std::to_string(firstDownload);
    return url;
}

std::string firebaseController::buildRequestAddress() const {
    // Defaults for a first download. Date and marker change together below, so marker 0 always
    // goes with the stored date and marker 1 with the date 500 days back.
    engine::DateTime date = engine::DateTime::now().addDays(-500);
    int marker = 1;
    if (engine::Settings::instance().getInt(settingsKey::ilkGiriskq4, 0) != 0) {
        std::string stored =
            engine::Settings::instance().getString(settingsKey::jsonUpdateDate, "");
        if (auto d = engine::DateTime::parseGeneralForm(stored)) {
            date = *d;
            marker = 0;
        } else {
            // Without a readable date every later start would fail; asking for everything again
            // costs one full download and keeps the game working.
            engine::log::warning("jsonUpdateDate \"" + stored +
                                 "\" does not read back; asking for a first download");
        }
    }
    return requestAddress(baseUrl, projectId, date, marker);
}

engine::Task firebaseController::getDataFromAPi() {
    // Cleared before the request is sent, so no result of an earlier run shows while this one
    // waits.
    lastOutcome = RequestOutcome::None;
    fallbackLoaded = false;
    const GameConfig& cfg = gameConfig();
    auto req = engine::WebRequest::post(buildRequestAddress(), "", "application/json");
    req->setConnectTimeout(cfg.connectTimeoutSec).setTimeout(cfg.totalTimeoutSec);
    req->setMaxBodyBytes(cfg.maxCatalogueBytes);
    req->send();
    // The coroutine suspends here and uses members on resuming, so this object must still exist
    // then.
    co_await req;
    if (!req->ok()) {
        engine::log::error("catalogue request failed: " + req->error());
        // Stays Failed even when fallback loads the stored copy; `fallbackLoaded` tells the two
        // cases apart.
        lastOutcome = RequestOutcome::Failed;
        fallback(req->body(), req->transportOk() && !req->body().empty());
        co_return;
    }
    handleReply(req->body());
}

// Unpacks three layers in turn: the envelope, its `ek` payload and the catalogue text inside that.
// A failure in any of them leaves `proje` alone. Later failures also end as BadReply, but the new
// catalogue is then already in the slot and stays there.
void firebaseController::handleReply(const std::string& body) {
    std::string error;
    auto envelope = decodeCevap(body, &error);
    if (!envelope) {
        engine::log::error("catalogue reply does not decode: " + error);
        lastOutcome = RequestOutcome::BadReply;
        return;
    }
    // Taken before `sonuc` is tested, so a refused request still replaces it.
    DBMenager::voiceAPIKey = envelope->mesaj;
    if (!envelope->sonuc) {
        engine::log::warning("the content server refused the catalogue request");
        lastOutcome = RequestOutcome::Refused;
        return;
    }
    auto payload = envelope->ek.present ? decodeResponse(envelope->ek.text, &error) : std::nullopt;
    if (!envelope->ek.present) error = "ek: missing";
    if (!payload) {
        engine::log::error("catalogue payload does not decode: " + error);
        lastOutcome = RequestOutcome::BadReply;
        return;
    }
    response = *payload;
    const std::string projeJson = payload->projeJson.value_or("");
    auto catalogue = payload->projeJson ? decodeProje(projeJson, &error) : std::nullopt;
    if (!payload->projeJson) error = "ek.projeJson: missing";
    if (!catalogue) {
        engine::log::error("catalogue does not decode: " + error);
        lastOutcome = RequestOutcome::BadReply;
        return;
    }
    // A copy, because `*catalogue` is moved into `projeList` further down. The slot must be filled
    // before updateRecords runs, since the keeper may build its tree from it.
    proje = *catalogue;

    if (engine::Settings::instance().getInt(settingsKey::selectPlugin,
                                            settingsKey::selectPluginDefault) !=
        payload->SpeechApiSelect)
        engine::Settings::instance().setInt(settingsKey::selectPlugin, payload->SpeechApiSelect);

    // Both files get the received text as it came, not a re-encoded catalogue. A failed write ends
    // the method before the records and the menu; a copy already written stays.
    for (const std::string& path : {catalogueCopyPath(), offlineCopyPath()}) {
        if (auto r = engine::writeFileAtomic(path, projeJson); !r) {
            engine::log::error("catalogue copy not written: " + r.error);
            lastOutcome = RequestOutcome::BadReply;
            return;
        }
    }

    projeList.push_back(std::move(*catalogue));
    if (!updateRecords()) {
        lastOutcome = RequestOutcome::BadReply;
        return;
    }
    // A reply that names archives offers them first; the download flow opens the menu.
    if (offerBulkDownload && offerBulkDownload()) {
        lastOutcome = RequestOutcome::BulkDownloadOffered;
    } else {
        lastOutcome = RequestOutcome::MenuOpened;
        engine::SceneManager::load("menu");
    }
    engine::log::info("Proje Json:" + projeJson);
}

void firebaseController::fallback(const std::string& errorBody, bool hadErrorBody) {
    const std::string path = catalogueCopyPath();
    if (!engine::fileExists(path)) {
        engine::log::info("dosya yok");
        return;
    }
    // Describes a failed read; decodeProje replaces it when the file reads but does not decode, so
    // the log line below names the actual cause.
    std::string error = "cannot be read";
    if (auto text = engine::readFile(path)) {
        if (auto catalogue = decodeProje(*text, &error)) {
            proje = *catalogue;
            projeList.push_back(std::move(*catalogue));
            fallbackLoaded = true;
            return;
        }
    }
    engine::log::error("stored catalogue " + path + " unusable: " + error);
    if (hadErrorBody) engine::log::error("content server said: " + errorBody);
}

bool firebaseController::notConnectionInternet() {
    // Emptied first, so a failed read or decode leaves nullopt and not the previous catalogue.
    // Once the new one is in, a failure in updateRecords returns false but leaves it in place.
    projeList.clear();
    proje.reset();
    const std::string path = offlineCopyPath();
    auto text = engine::readFile(path);
    if (!text) {
        engine::log::error("offline catalogue " + path + " cannot be read");
        return false;
    }
    std::string error;
    auto catalogue = decodeProje(*text, &error);
    if (!catalogue) {
        engine::log::error("offline catalogue does not decode: " + error);
        return false;
    }
    proje = *catalogue;
    projeList.push_back(std::move(*catalogue));
    return updateRecords();
}

// Copies the text without decoding it, so a damaged copy is noticed only when
// notConnectionInternet loads it.
bool firebaseController::notConnectionInternetJsonSave() {
    auto text = engine::readFile(catalogueCopyPath());
    if (!text) {
        engine::log::error("catalogue copy " + catalogueCopyPath() + " cannot be read");
        return false;
    }
    if (auto r = engine::writeFileAtomic(offlineCopyPath(), *text); !r) {
        engine::log::error("offline catalogue not written: " + r.error);
        return false;
    }
    return true;
}

bool firebaseController::updateRecords() {
    // Looked up through the handle on each call; null means there is no keeper to ask, and the
    // load that called this then counts as failed.
    UpdateRecordsKeeper* keeper = lastUpdate.get();
    if (!keeper) {
        engine::log::error("no keeper of update records next to the catalogue object");
        return false;
    }
    return keeper->updateJsonSave();
}

}  // namespace game
