#pragma once
// The typed half of the activity skeleton: the catalogue lookup, the question list built before
// its media have loaded, the cached picture and sound loads, and the pruning 0.1 s later. A
// controller derives from ActivityControllerOf<its question record>, hands over its list and
// the record's slots (which fields take the key, the text, the picture and the sound); the keep
// rule is the kind's row, so the items kept are the questions the menu counted.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/media/media_loader.h"
#include "engine/media/texture_load.h"
#include "engine/platform/app_paths.h"
#include "engine/render/texture.h"
#include "game/activity/activity_controller.h"
#include "game/catalogue/selection_state.h"

namespace game {

/// Where the skeleton puts a question's data in a kind's own record. Unset slots are skipped.
template <class Item>
struct QuestionSlots {
    using Text = std::optional<std::string> Item::*;
    Text key = nullptr;
    /// Fields that take the question's text; the first one is what the keep rule judges.
    std::vector<Text> texts;
    /// Fields that take the loaded picture, and the flag set with them.
    std::vector<engine::SpritePtr Item::*> pictures;
    bool Item::*pictureFlag = nullptr;
    /// The field that takes the loaded sound, and its flag.
    std::shared_ptr<engine::AudioClip> Item::*sound = nullptr;
    bool Item::*soundFlag = nullptr;
};

template <class Item>
class ActivityControllerOf : public ActivityController {
  public:
    using ItemPtr = std::shared_ptr<Item>;

    /// `list` is the controller's own question list member (`_kartList`, `soruList`, ...); it is
    /// only used once construction is over.
    ActivityControllerOf(ActivityTraits traits, std::vector<ItemPtr>& list,
                         QuestionSlots<Item> slots)
        : ActivityController(std::move(traits)), list_(list), slots_(std::move(slots)) {}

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
                        if (traits_.usesPictures && question.imageName)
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

    size_t questionCount() const override { return list_.size(); }

    /// Loads the cached picture `url` (a file name in the app data directory) into `newItem`.
    /// `csmItem` is the catalogue question; it is carried, not read.
    engine::Task spriteAdd(std::string url, questionsModel csmItem, ItemPtr newItem) {
        (void)csmItem;
        // Made into a texture as it arrives, so no decoded copy waits for this coroutine.
        auto load = engine::loadTexture(mediaRequest(url), pictureSidePixels());
        co_await load;
        if (!load->ok()) {
            engine::log::warning(load->error());
            co_return;
        }
        pictureLoaded(*newItem, engine::Sprite::create(load->result(), stem(url)));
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
    /// A new item for `question`: its key and text in the record's slots, media flags false.
    virtual ItemPtr makeItem(const questionsModel& question) {
        auto item = std::make_shared<Item>();
        if (slots_.key) (*item).*slots_.key = question.key;
        for (auto field : slots_.texts) (*item).*field = question.text;
        return item;
    }
    /// Stores a loaded picture in the record's picture slots and sets its flag.
    virtual void pictureLoaded(Item& item, engine::SpritePtr sprite) {
        for (auto field : slots_.pictures) item.*field = sprite;
        if (slots_.pictureFlag) item.*slots_.pictureFlag = true;
    }
    /// Stores a loaded sound and sets its flag.
    virtual void soundLoaded(Item& item, std::shared_ptr<engine::AudioClip> clip) {
        if (slots_.sound) item.*slots_.sound = std::move(clip);
        if (slots_.soundFlag) item.*slots_.soundFlag = true;
    }
    /// The kind's keep rule on the item's flags and judged text.
    virtual bool keepItem(const Item& item) const {
        static const std::optional<std::string> none;
        const bool picture = slots_.pictureFlag && item.*slots_.pictureFlag;
        const bool sound = slots_.soundFlag && item.*slots_.soundFlag;
        const auto& text = slots_.texts.empty() ? none : item.*slots_.texts.front();
        return traits_.keeps(picture, sound, text);
    }
    /// Before and after the pruning walk (logging, working copies, caps).
    virtual void beforePrune() {}
    virtual void afterPrune() {}

  private:
    static std::string mediaRequest(const std::string& name) {
        return "file://" + engine::AppPaths::dataDir() + "/" + name;
    }
    static std::string stem(const std::string& name) {
        const size_t dot = name.rfind('.');
        return dot == std::string::npos ? name : name.substr(0, dot);
    }

    std::vector<ItemPtr>& list_;
    QuestionSlots<Item> slots_;
};

}  // namespace game
