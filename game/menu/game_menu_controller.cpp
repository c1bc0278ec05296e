/*
 * Runs the menu: it fills the unit buttons from the catalogue, shows the activities of a chosen
 * unit and launches one of them. The choice travels in the static fields of DBMenager and in the
 * names given to the buttons, which the tap handlers read back. A launch goes from sahneYukle to
 * urlListAdd, which checks the questions and lists the files to fetch, and then to loadingPlay,
 * either directly or by way of internetConnectionCheck and the downloader. launching_ admits one
 * launch at a time and is cleared when a launch is refused or fails.
 */
#include "game/menu/game_menu_controller.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/net/web_request.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/application.h"
#include "engine/platform/file_util.h"
#include "engine/platform/screen.h"
#include "engine/platform/settings.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/activities/kinds.h"
#include "game/cache/activity_downloader.h"
#include "game/cache/cache_names.h"
#include "game/cache/update_records.h"
#include "game/catalogue/game_config.h"
#include "game/catalogue/selection_state.h"
#include "game/catalogue/settings_keys.h"

namespace game {

using engine::GameObject;
using engine::log::info;

namespace {

engine::Settings& settings() {
    return engine::Settings::instance();
}

bool filled(const std::optional<std::string>& s) {
    return s && !s->empty();
}

/// Every question of the chosen activity (unit by uniteID, activity by name and key), with its
/// unit and activity, in catalogue order.
template <class Fn>
void forChosenActivity(Fn&& fn) {
    const auto& proje = firebaseController::proje;
    if (!proje || !proje->units) return;
    for (const auto& unit : *proje->units) {
        // Compares the optionals themselves, so an unset uniteID matches only a unit that has no
        // name.
        if (unit.name != DBMenager::uniteID || !unit.csms) continue;
        for (const auto& csm : *unit.csms) {
            // The loop goes on after a match: should two activities share name and key, the
            // questions of both are visited.
            if (csm.name != DBMenager::csmsName || csm.key != DBMenager::csmsKey) continue;
            if (!csm.questions) continue;
            for (const auto& q : *csm.questions) fn(unit, csm, q);
        }
    }
}

// Takes null so that callers can pass the result of a child lookup unchecked.
engine::Text* labelOf(GameObject* go) {
    return go ? go->getComponent<engine::Text>() : nullptr;
}

}  // namespace

void gameMenuController::start() {
    engine::Time::setTimeScale(1);
    if (auto* t = unitID.get()) t->setText(unitName);
    engine::Screen::setOrientation(engine::ScreenOrientation::LandscapeLeft);
    uniteNameAta();
    if (auto* g = bulutMove.get()) g->hide();
    if (auto* g = sahneGecis.get()) g->hide();
    if (auto* g = loadingBar.get()) g->hide();
    if (auto* g = menuCanvas.get()) g->show();
    if (auto* g = etkinlikCanvas.get()) g->hide();
    if (auto* d = downloadControl.get()) {
        // The downloader keeps this callback. Through the handle it can find out that the
        // controller is gone, where a captured this would dangle.
        engine::Handle<gameMenuController> self(this);
        d->onFailed = [self](const std::string& name) {
            auto* m = self.get();
            if (!m) return;
            engine::log::warning("download failed at " + name + "; warning shown");
            if (auto* g = m->loadingBar.get()) g->hide();
            // Also frees launching_, without which no activity could be started again in this
            // scene.
            m->launchFailed(kDownloadFailedText);
        };
    }
    sesOpenAndClose();
    // sahneYukle sets 1 on a launch, so coming back from an activity lands in the list of the same
    // unit; homeButton sets 0. This has to follow the default visibility set above, because
    // pencereKonum reverses it.
    if (DBMenager::pencereKonun == 1) {
        pencereKonum();
        etkinlikButtonNameAta(DBMenager::uniteID.value_or(""));
    }
}

void gameMenuController::uniteNameAta() {
    const auto& proje = firebaseController::proje;
    // No catalogue counts as zero units, which hides every button.
    size_t n = proje && proje->units ? proje->units->size() : 0;
    for (size_t i = 0; i < uniteButtonList.size(); ++i) {
        auto* b = uniteButtonList[i].get();
        if (!b) continue;
        if (i >= n) {
            // Buttons beyond the catalogue keep their data but are not shown.
            b->hide();
            continue;
        }
        const std::string name = (*proje->units)[i].name.value_or("");
        // The object's name carries the choice: uniteButton copies it into DBMenager::uniteID, by
        // which the unit is found again.
        b->name = name;
        b->show();
        // The code relies on this layout: child 0 is the face, whose own child 0 holds the label
        // and child 1 the picture.
        if (GameObject* face = b->child(0)) {
            if (auto* t = labelOf(face->child(0))) t->setText(name);
            if (GameObject* pic = face->child(1))
                if (auto* img = pic->getComponent<engine::Image>()) {
                    engine::SpritePtr sprite = unitSprite((*proje->units)[i]);
                    img->setSprite(sprite);
                    img->color.a = sprite ? 1.0f : 0.0f;
                }
        }
        info("Unte isimleri " + name);
    }
    if (n > uniteButtonList.size())
        engine::log::warning("the catalogue has more units than the menu has buttons");
}

std::string gameMenuController::unitPicturePath(const unitsModel& unit) {
    std::string url = unit.imageUrl.value_or("");
    // Cut before the slash search, so that a slash inside the query is not taken for part of the
    // path: "pics/rocket.png?v=a/b" gives "rocket.png".
    url = url.substr(0, url.find_first_of("?#"));
    const size_t slash = url.find_last_of('/');
    const std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    // The name comes from the server: only a plain media name is looked up in the cache.
    if (!isMediaFileName(name)) return "";
    std::string path = cachePath(engine::AppPaths::dataDir(), name);
    // Nothing is fetched here: a picture not yet in the cache gives "", and unitSprite goes on to
    // the activity art.
    return engine::fileExists(path) ? path : "";
}

// Returns the first code in catalogue order that the kinds table knows, locked kinds included,
// since only the art is wanted.
std::string gameMenuController::unitArtCode(const unitsModel& unit) {
    if (unit.csms)
        for (const auto& csm : *unit.csms) {
            const std::string code = csm.code.value_or("");
            if (findActivityKind(code)) return code;
        }
    return "";
}

// Tries the unit's own cached picture, then the sprite named after an activity's code. It returns
// null when neither exists, which uniteNameAta shows as a transparent image.
engine::SpritePtr gameMenuController::unitSprite(const unitsModel& unit) {
    if (std::string path = unitPicturePath(unit); !path.empty()) {
        if (auto tex = scene().service<engine::TextureCache>().get(path, 128))
            return engine::Sprite::create(tex, unit.name.value_or(""));
        engine::log::warning("the picture of unit \"" + unit.name.value_or("") +
                             "\" does not decode; its activities' art stands in");
    }
    const std::string code = unitArtCode(unit);
    for (const auto& s : gameNameSpriteList)
        if (s && !code.empty() && s->name == code) return s;
    return nullptr;
}

void gameMenuController::etkinlikButtonNameAta(const std::string& data) {
    info("Gelen Data Etkinlik İsimleri" + data);
    const auto& proje = firebaseController::proje;
    const unitsModel* unit = nullptr;
    if (proje && proje->units)
        for (const auto& u : *proje->units)
            if (u.name == data) {
                unit = &u;
                break;
            }
    // An unknown unit leaves the buttons as they are.
    if (!unit) return;
    info("Gelen Data Etkinlik İsimleri" + data);
    size_t n = unit->csms ? unit->csms->size() : 0;
    info("gelen csms sayısı" + std::to_string(n));
    for (size_t i = 0; i < etkinlikButtonList.size(); ++i) {
        auto* b = etkinlikButtonList[i].get();
        if (!b) continue;
        if (i >= n) {
            b->hide();
            continue;
        }
        const auto& csm = (*unit->csms)[i];
        std::string code = csm.code.value_or("");
        // The tag later becomes the scene name given to loadingPlay.
        b->tag = code;
        // sahneYukle splits this string again, so the order of the parts and the colons have to
        // stay the same in both places.
        b->name = csm.name.value_or("") + ":" + csm.key.value_or("") + ":" + code;
        b->show();
        // A kind with no scene of its own yet is locked: it is seen, but it opens nothing.
        if (auto* button = b->getComponent<engine::Button>())
            button->setInteractable(!lockedKind(code));
        if (auto* t = labelOf(b->child(1))) t->setText(csm.name.value_or(""));
        // On these buttons child 0 is the frame around the picture and child 1 the label.
        GameObject* frame = b->child(0);
        GameObject* pic = frame ? frame->child(0) : nullptr;
        if (auto* img = pic ? pic->getComponent<engine::Image>() : nullptr) {
            engine::SpritePtr match;
            for (const auto& s : gameNameSpriteList)
                if (s && s->name == code) {
                    match = s;
                    break;
                }
            img->setSprite(match);
            // No picture for an unknown code: an empty frame, not a plain block.
            img->color.a = match ? 1.0f : 0.0f;
        }
    }
    if (n > etkinlikButtonList.size())
        engine::log::warning("unit \"" + data + "\" has more activities than the menu has buttons");
}

void gameMenuController::uniteButton(GameObject& button) {
    unitName = button.name;
    DBMenager::uniteID = button.name;
    if (auto* t = unitID.get()) t->setText(unitName);
    // The list is filled before the transition starts, so it is complete when its canvas appears
    // 0.6 seconds later.
    etkinlikButtonNameAta(unitName);
    startCoroutine(sahneGecisAnim());
}

bool gameMenuController::lockedKind(const std::string& code) {
    const ActivityKind* kind = findActivityKind(code);
    // A code the table does not know and a known kind without a build entry are locked alike.
    return !kind || !kind->build;
}

void gameMenuController::sahneYukle(GameObject& button) {
    // One launch at a time: a second tap would rewrite the selection under the first one.
    if (launching_) return;
    DBMenager::pencereKonun = 1;
    // This button does not stand for a catalogue activity: its tag is the scene name, and the
    // selection in DBMenager stays as it was.
    if (button.name == "videoGame") {
        launching_ = true;
        if (auto* g = loadingBar.get()) g->show();
        startCoroutine(loadingPlay(button.tag));
        return;
    }
    const std::string& n = button.name;
    // The first two colons separate the parts, so name and key must not contain one. For
    // "Pairs:k1:match" a is 5 and b is 8, which gives "Pairs", the two characters "k1", and
    // "match".
    size_t a = n.find(':');
    size_t b = a == std::string::npos ? a : n.find(':', a + 1);
    if (b == std::string::npos) {
        engine::log::error("activity button without name:key:code: \"" + n + "\"");
        return;
    }
    if (lockedKind(n.substr(b + 1))) {
        engine::log::info("kilitli etkinlik: " + n.substr(b + 1));
        return;  // nothing to play, so nothing to download
    }
    DBMenager::csmsName = n.substr(0, a);
    DBMenager::csmsKey = n.substr(a + 1, b - a - 1);
    DBMenager::csmsCode = n.substr(b + 1);
    // Has to come before urlListAdd, which clears it again when too few questions are playable.
    launching_ = true;
    urlListAdd(button);
}

void gameMenuController::homeButton() {
    DBMenager::pencereKonun = 0;
    startCoroutine(homeAnim());
}

// Puts the activity list up at once, without the transition, and closes a warning that is still
// open.
void gameMenuController::pencereKonum() {
    if (auto* g = menuCanvas.get()) g->hide();
    if (auto* g = etkinlikCanvas.get()) g->show();
    if (auto* g = sahneGecis.get()) g->hide();
    if (auto* g = bulutMove.get()) g->show();
    if (auto* g = uyariPanel.get()) g->hide();
}

void gameMenuController::launchFailed(const std::string& text) {
    // Cleared whether or not the scene has a warning panel, so that a new tap is accepted.
    launching_ = false;
    if (auto* t = uyariText.get()) t->setText(text);
    if (auto* p = uyariPanel.get()) p->show();
}

void gameMenuController::uyariKapat() {
    if (auto* g = uyariPanel.get()) g->hide();
}

void gameMenuController::exitGame() {
    // A child's stray tap on the door must not end the game: it asks first.
    if (auto* p = cikisPanel.get()) {
        p->show();
        return;
    }
    engine::Application::quit();
}

void gameMenuController::cikisEvet() {
    engine::Application::quit();
}

void gameMenuController::cikisHayir() {
    if (auto* p = cikisPanel.get()) p->hide();
}

// Back closes one layer a press, tested from the top: the exit question, the warning, then the
// activity list; on the unit menu it leads to exitGame. While a launch is under way the press is
// swallowed.
void gameMenuController::update() {
    if (!engine::Input::backPressed()) return;
    if (auto* p = cikisPanel.get(); p && p->activeSelf()) {
        cikisHayir();
    } else if (auto* w = uyariPanel.get(); w && w->activeSelf()) {
        uyariKapat();
    } else if (launching_) {
        // An activity is being prepared: it opens by itself or shows a warning.
    } else if (auto* list = etkinlikCanvas.get(); list && list->activeSelf()) {
        homeButton();
    } else {
        exitGame();
    }
}

engine::Task gameMenuController::sahneGecisAnim() {
    if (auto* g = sahneGecis.get()) {
        g->show();
        if (auto* a = g->getComponent<engine::Animator>()) a->play("sahneGecis");
    }
    // The canvases are swapped 0.6 seconds into the transition, and its object is hidden after 1.4
    // seconds in all. The handles are read anew after each wait, because the objects may have gone
    // in the meantime.
    co_await engine::wait(0.6);
    if (auto* g = menuCanvas.get()) g->hide();
    if (auto* g = etkinlikCanvas.get()) g->show();
    if (auto* g = bulutMove.get()) g->show();
    co_await engine::wait(0.8);
    if (auto* g = sahneGecis.get()) g->hide();
}

engine::Task gameMenuController::homeAnim() {
    // "bos" has no colon, so sahneYukle launches nothing for a tap on an old button on the way
    // home; opening a unit writes real names again.
    for (auto& h : etkinlikButtonList)
        if (auto* b = h.get()) b->name = "bos";
    uniteNameAta();
    if (auto* g = sahneGecis.get()) {
        g->show();
        if (auto* a = g->getComponent<engine::Animator>()) a->play("sahneGecis");
    }
    co_await engine::wait(0.6);
    if (auto* g = menuCanvas.get()) g->show();
    if (auto* g = etkinlikCanvas.get()) g->hide();
    if (auto* g = bulutMove.get()) g->hide();
    co_await engine::wait(0.8);
    if (auto* g = sahneGecis.get()) g->hide();
}

// ---- Music ----

void gameMenuController::setMusicLook(GameObject* button, bool on) {
    if (!button) return;
    if (auto* img = button->getComponent<engine::Image>())
        img->setSprite(on ? acikSprite : kapaliSprite);
}

void gameMenuController::music(bool on) {
    auto* a = temeAS.get();
    if (!a) return;
    if (on) {
        a->setLoop(true);
        // sesOpenAndClose calls this again right after a toggle; without the test the track would
        // be started twice.
        if (!a->isPlaying()) a->play();
    } else {
        a->stop();
        a->setLoop(false);
    }
}

void gameMenuController::sesOpenAndClose() {
    // On the first start no choice is stored, and the music begins switched on.
    if (settings().getString(settingsKey::kq4Ses).empty())
        settings().setString(settingsKey::kq4Ses, "sesAcik");
    std::string value = settings().getString(settingsKey::kq4Ses);
    // Both buttons carry the state in their names, which the toggles read instead of the setting.
    for (GameObject* b : {sesKontrolButton.get(), muzikAnaMenuButton.get()})
        if (b) b->name = value;
    if (value == "sesAcik") {
        setMusicLook(sesKontrolButton.get(), true);
        setMusicLook(muzikAnaMenuButton.get(), true);
        music(true);
    } else if (value == "sesKapat") {
        setMusicLook(sesKontrolButton.get(), false);
        setMusicLook(muzikAnaMenuButton.get(), false);
        music(false);
    }
}

void gameMenuController::muzikKapatAnaMenu() {
    GameObject* b = muzikAnaMenuButton.get();
    if (!b) return;
    std::string next;
    if (b->name == "sesAcik") {
        setMusicLook(sesKontrolButton.get(), false);
        setMusicLook(b, false);
        music(false);
        next = "sesKapat";
    } else if (b->name == "sesKapat") {
        setMusicLook(sesKontrolButton.get(), true);
        setMusicLook(b, true);
        music(true);
        next = "sesAcik";
    }
    // Stored before the call below, because sesOpenAndClose reads the setting back and would
    // otherwise restore the old state.
    if (!next.empty()) {
        b->name = next;
        settings().setString(settingsKey::kq4Ses, next);
    }
    sesOpenAndClose();
}

void gameMenuController::muzikKapat() {
    GameObject* b = sesKontrolButton.get();
    if (!b) return;
    // The button's own name is the state; with a name other than these two the tap does nothing.
    if (b->name == "sesAcik") {
        setMusicLook(b, false);
        music(false);
        b->name = "sesKapat";
    } else if (b->name == "sesKapat") {
        setMusicLook(b, true);
        music(true);
        b->name = "sesAcik";
    }
}

// ---- Launch checks ----

void gameMenuController::fileControl() {
    AvailableCounter = 0;
    const std::string code = DBMenager::csmsCode.value_or("");
    // Counted in a pass of its own, since the second pass needs the total from its first question
    // on.
    size_t questionCount = 0;
    forChosenActivity([&](const unitsModel&, const csmModel& csm, const questionsModel&) {
        questionCount = csm.questions ? csm.questions->size() : 0;
    });
    const ActivityKind* kind = findActivityKind(code);
    forChosenActivity([&](const unitsModel&, const csmModel&, const questionsModel& q) {
        if (!filled(q.imageName)) info("image = false");
        if (!filled(q.soundName)) info("sound = false");
        // The row of the kinds table decides, as it does for the activity's own pruning.
        if (!kind || !kind->complete(q)) return;
        // A kind that asks for an exact number has no question counted at any other: with 4 wanted
        // and 3 present AvailableCounter stays 0 and urlListAdd refuses the launch.
        if (kind->exactQuestionCount > 0 &&
            questionCount != static_cast<size_t>(kind->exactQuestionCount))
            return;
        ++AvailableCounter;
        if (kind->needs.picture && kind->needs.sound && kind->needs.text)
            info("Available Counter" + std::to_string(AvailableCounter));
    });
}

// Tells whether a question's media have to be fetched again: true when nothing is recorded for it,
// when its stamp cannot be read, or when the catalogue's date is not older than the recorded one.
// On the way it adds missing entries for the unit and the activity to the records in memory.
bool gameMenuController::lastDateUpdateControl(const unitsModel& projeUnite,
                                               const csmModel& projeCsm, const questionsModel&,
                                               const std::string& _key,
                                               const engine::DateTime& _date) {
    using rec = csmsLastUpdateController;
    const std::string uniteID = DBMenager::uniteID.value_or("");
    const std::string code = DBMenager::csmsCode.value_or("");
    auto& units = rec::update.uniteList;
    rec::uniteUpdateModel* unit = nullptr;
    for (auto& u : units)
        if (u.unitName == uniteID) {
            unit = &u;
            break;
        }
    if (!unit) {
        units.push_back({projeUnite.name.value_or(""), {}});
        // Taken after push_back, which may move the elements and invalidate earlier pointers into
        // the vector. For the same reason nothing may be added to units while this pointer is in
        // use.
        unit = &units.back();
    }
    rec::csmsUpdateModel* act = nullptr;
    for (auto& a : unit->csmsUpdateList)
        if (a.csmsCode == code) {
            act = &a;
            break;
        }
    if (!act) {
        unit->csmsUpdateList.push_back({projeCsm.code.value_or(""), {}});
        act = &unit->csmsUpdateList.back();
    }
    if (act->questionUpdateList.empty()) return true;
    info("tarih var");
    const rec::questinUpdateModel* q = nullptr;
    for (const auto& e : act->questionUpdateList)
        if (e.key == _key) {
            q = &e;
            break;
        }
    if (!q) return true;
    // An entry without a picture stamp is measured against the current time, so a catalogue date
    // in the past counts as no update.
    engine::DateTime recorded = engine::DateTime::now();
    if (!q->imageUpdateDate.empty()) {
        auto parsed = engine::DateTime::parseGeneralForm(q->imageUpdateDate);
        if (!parsed) {
            // A stamp that no longer reads (the device's date form changed) proves nothing.
            engine::log::warning("unreadable media stamp \"" + q->imageUpdateDate + "\"");
            return true;
        }
        recorded = *parsed;
    }
    // Equal dates count as an update: with 10:00 recorded, a catalogue date of 09:59 returns
    // false, and 10:00 or later returns true.
    if (_date < recorded) {
        info("güncelleme yok");
        return false;
    }
    info("güncelleme var");
    return true;
}

void gameMenuController::urlListAdd(GameObject& button) {
    fileControl();
    // At least two complete questions are needed. With fewer the launch ends here: the lock is
    // released and the activity list stays up.
    if (AvailableCounter <= 1) {
        launching_ = false;
        pencereKonum();
        return;
    }
    auto* dl = downloadControl.get();
    // The list belongs to the downloader and may still hold entries of an earlier launch, which
    // would be fetched along with the new ones.
    if (dl) dl->dataUrlList.clear();
    // Holds until one wanted file is found absent; internetConnectionCheck reads it to decide
    // whether play is possible without a connection.
    onlyOutdated_ = true;
    const std::string dir = engine::AppPaths::dataDir();
    auto missing = [&](const std::optional<std::string>& name) {
        if (!filled(name)) return false;
        // A name that is not a plain file name can never be present; the downloader refuses it.
        return !isPlainFileName(*name) || !engine::fileExists(cachePath(dir, *name));
    };
    forChosenActivity([&](const unitsModel& unit, const csmModel& csm, const questionsModel& q) {
        csmsDataDownload::dataUrlModel d;
        d.key = q.key.value_or("");
        if (filled(q.imageName)) {
            d.imageName = *q.imageName;
            d.imageUrl = q.image.value_or("");
        }
        if (filled(q.soundName)) {
            d.soundName = *q.soundName;
            d.sounUrl = q.sound.value_or("");
        }
        d.lastUpdateDate = q.updateDate;
        bool outdated = lastDateUpdateControl(unit, csm, q, d.key, q.updateDate);
        bool absent = missing(q.imageName) || missing(q.soundName);
        if (absent) onlyOutdated_ = false;
        // One entry covers both media of a question: a missing sound beside a current picture
        // still lists the two.
        if (outdated || absent) {
            if (dl) dl->dataUrlList.push_back(std::move(d));
        } else {
            info("url yok");
        }
    });
    if (!dl || dl->dataUrlList.empty()) {
        // Nothing to fetch: the busy panel without its download bar.
        if (dl)
            if (auto* bar = dl->indirmeBari.get()) bar->gameObject().hide();
        if (auto* g = loadingBar.get()) g->show();
        startCoroutine(loadingPlay(button.tag));
    } else {
        // The button goes along as a handle, because the probe takes time and the object may be
        // gone when it answers.
        startCoroutine(internetConnectionCheck(engine::Handle<GameObject>(&button)));
    }
}

engine::Task gameMenuController::internetConnectionCheck(engine::Handle<GameObject> button) {
    auto req = engine::WebRequest::get(gameConfig().probeUrl);
    req->setConnectTimeout(gameConfig().connectTimeoutSec);
    req->setTimeout(gameConfig().totalTimeoutSec);
    req->send();
    co_await req;
    if (!req->ok()) {
        engine::log::error("HATA : " + req->error());
        engine::log::error("Bağlantı hatası veya internet yok");
        if (onlyOutdated_) {
            // Every file is on the device, only older than the catalogue: play with them now;
            // the next launch with a connection brings the new ones.
            info("eski dosyalarla açılıyor");
            if (auto* dl = downloadControl.get())
                if (auto* bar = dl->indirmeBari.get()) bar->gameObject().hide();
            if (auto* g = loadingBar.get()) g->show();
            if (auto* b = button.get()) startCoroutine(loadingPlay(b->tag));
            co_return;
        }
        // Reached when at least one file is absent, so the activity cannot be played from what is
        // on the device.
        launchFailed(kNoConnectionText);
        co_return;
    }
    info("Bağlantı başarılı");
    if (auto* g = loadingBar.get()) g->show();
    auto* b = button.get();
    auto* dl = downloadControl.get();
    if (dl)
        if (auto* bar = dl->indirmeBari.get()) bar->gameObject().show();
    // From here the downloader carries the launch on; a failure comes back through the onFailed
    // set in start.
    if (b && dl) dl->dataDownload(*b);
}

// The name is taken by value, because the coroutine goes on after its caller has returned and a
// reference could outlive the string.
engine::Task gameMenuController::loadingPlay(std::string sahneName) {
    co_await engine::wait(1);
    // The name goes through the settings, as the load call below names only loadingScene.
    settings().setString(settingsKey::SceneName, sahneName);
    engine::SceneManager::load("loadingScene");
}

}  // namespace game
