#pragma once
// The typed half of the activity skeleton: the catalogue lookup, the question list built before
// its media have loaded, the cached picture and sound loads, and the pruning 0.1 s later. A
// controller derives from ActivityControllerOf<its question record>, hands over its list and
// says, in a few overrides, how an item is made from a question, where its media go and which
// items are kept.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/media/media_loader.h"
#include "engine/platform/app_paths.h"
#include "engine/render/texture.h"
#include "game/activity/activity_controller.h"
#include "game/catalogue/db_menager.h"

namespace game {

template <class Item>
class ActivityControllerOf : public ActivityController {
  public:
    using ItemPtr = std::shared_ptr<Item>;

    /// `list` is the controller's own question list member (`_kartList`, `soruList`, ...); it is
    /// only used once construction is over.
    ActivityControllerOf(ActivityTraits traits, std::vector<ItemPtr>& list)
        : ActivityController(std::move(traits)), list_(list) {}

    /// Copies the selection state, collects the questions of every unit and activity that match
    /// it (all matches, in catalogue order), starts their media loads, then gotoEdit.
    void jsonParse() override {
        unitName = DBMenager::uniteID;
        csmsName = DBMenager::csmsName;
        csmsKey = DBMenager::csmsKey;
        const auto& proje = firebaseController::proje;
        if (proje && proje->units) {
            for (const auto& unit : *proje->units) {
                if (unit.name != unitName) continue;
                engine::log::info(unit.name.value_or(""));
                if (!unit.csms) continue;
                for (const auto& activity : *unit.csms) {
                    if (activity.name != csmsName || activity.key != csmsKey) continue;
                    csm = activity;
                    if (!activity.questions) continue;
                    for (const auto& question : *activity.questions) {
                        ItemPtr item = makeItem(question);
                        if (question.imageName)
                            startCoroutine(spriteAdd(*question.imageName, question, item));
                        if (traits_.usesSounds && question.soundName)
                            startCoroutine(soundAdd(*question.soundName, question, item));
                        list_.push_back(std::move(item));
                    }
                }
            }
        }
        startCoroutine(gotoEdit());
    }

    /// Loads the cached picture `url` (a file name in the app data directory) into `newItem`.
    /// `csmItem` is the catalogue question; it is carried, not read.
    engine::Task spriteAdd(std::string url, questionsModel csmItem, ItemPtr newItem) {
        (void)csmItem;
        auto load = engine::MediaLoader::loadPicture(mediaRequest(url));
        co_await load;
        if (!load->ok()) {
            engine::log::warning(load->error());
            co_return;
        }
        auto texture = engine::Texture::fromSurface(load->result().surface.get());
        if (!texture) co_return;
        pictureLoaded(*newItem, engine::Sprite::create(std::move(texture), stem(url)));
    }

    /// Loads the cached sound `url` (an MP3 in the app data directory) into `newItem`; a failed
    /// load writes its error text to the log.
    engine::Task soundAdd(std::string url, questionsModel csmItem, ItemPtr newItem) {
        (void)csmItem;
        auto load = engine::MediaLoader::loadSound(mediaRequest(url));
        co_await load;
        if (load->ok())
            soundLoaded(*newItem, load->result());
        else
            engine::log::error(load->error());
    }

    /// Waits 0.1 s of game time, then prunes. Loads still running then leave their item out.
    engine::Task gotoEdit() {
        co_await engine::wait(0.1);
        editList();
        if (traits_.setsSoruSayisi) soruSayisi = static_cast<int>(list_.size());
    }

    /// Removes, from the last item to the first, every item whose media or texts are missing
    /// ("nop" in the log for each one kept), then shows the play button with its confetti.
    void editList() {
        beforePrune();
        for (size_t i = list_.size(); i-- > 0;) {
            if (keepItem(*list_[i]))
                engine::log::info("nop");
            else
                list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        afterPrune();
        if (traits_.setsSoruSayisi) soruSayisi = static_cast<int>(list_.size());
        if (playbutton) playbutton->show();
        playButtonEffect();
    }

  protected:
    /// A new item for `question` with its key and the activity's text fields; media flags false.
    virtual ItemPtr makeItem(const questionsModel& question) = 0;
    /// Stores a loaded picture in the item's picture field(s) and sets its picture flag.
    virtual void pictureLoaded(Item& item, engine::SpritePtr sprite) = 0;
    /// Stores a loaded sound and sets its sound flag (activities that use sounds).
    virtual void soundLoaded(Item& item, std::shared_ptr<engine::AudioClip> clip) {
        (void)item;
        (void)clip;
    }
    /// True for an item that has every flag and field the activity needs.
    virtual bool keepItem(const Item& item) const = 0;
    /// Before and after the pruning walk (logging, working copies, caps).
    virtual void beforePrune() {}
    virtual void afterPrune() {}

    size_t questionCount() const override { return list_.size(); }

  private:
    static std::string mediaRequest(const std::string& name) {
        return "file://" + engine::AppPaths::dataDir() + "/" + name;
    }
    static std::string stem(const std::string& name) {
        const size_t dot = name.rfind('.');
        return dot == std::string::npos ? name : name.substr(0, dot);
    }

    std::vector<ItemPtr>& list_;
};

}  // namespace game
