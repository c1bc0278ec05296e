#include "game/activity/tutorial_controller.h"

#include <set>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/settings.h"
#include "game/activity/time_holds.h"

namespace game {

namespace {

// Bytes of the UTF-8 character starting with `lead` (a stray continuation byte counts as one,
// so a bad line is still typed to its end).
size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

namespace {

// The tutorials of a scene that are still explaining.
struct TutorialGate : engine::SceneService {
    std::set<const TutorialController*> explaining;
};

}  // namespace

bool TutorialController::explainingIn(engine::Scene& scene) {
    return !scene.service<TutorialGate>().explaining.empty();
}

void TutorialController::start() {
    if (engine::Settings::instance().getInt(key_) > 0) return;
    explaining_ = true;
    scene().service<TutorialGate>().explaining.insert(this);
    run_ = startCoroutine(tutorial());
}

void TutorialController::finish() {
    engine::Settings::instance().setInt(key_, 1);
    explaining_ = false;
    scene().service<TutorialGate>().explaining.erase(this);
}

void TutorialController::skip() {
    if (!explaining_) return;
    if (run_) stopCoroutine(run_);
    run_ = 0;
    if (tutorialAS) tutorialAS->stop();
    if (!_konusmaMetniList.empty())
        for (const auto& line : _konusmaMetniList.front()._lettersList)
            if (line.animasyon) line.animasyon->hide();
    if (tutorialText) tutorialText->setText("");
    if (tutorialPanel) tutorialPanel->hide();
    finish();
}

engine::Task TutorialController::tutorial() {
    co_await engine::wait(0.01);
    if (tutorialPanel) tutorialPanel->show();
    if (tutorialText) tutorialText->setText("");
    co_await lettersContinue();
}

engine::Task TutorialController::lettersContinue() {
    for (;;) {
        if (_konusmaMetniList.empty()) co_return;
        const auto& lines = _konusmaMetniList.front()._lettersList;
        if (metinIndex < 0 || static_cast<size_t>(metinIndex) >= lines.size()) {
            // Every script ends with an isStop line; one that does not just stops here.
            engine::log::warning("tutorial " + key_ + ": no line " + std::to_string(metinIndex));
            co_return;
        }
        const lettesStop line = lines[static_cast<size_t>(metinIndex)];
        // Decoded in the background during the pause before the line.
        std::shared_ptr<engine::AudioClip> voice = line.metinSes;
        if (!voice && !line.metinSesDosyasi.empty())
            voice = engine::AudioClip::loadFileInBackground(line.metinSesDosyasi);

        co_await engine::wait(1.0);
        if (voicePlaying()) co_await engine::waitUntil([this] { return !voicePlaying(); });
        if (tutorialPanel) tutorialPanel->show();
        if (tutorialAS) {
            tutorialAS->setClip(std::move(voice));
            tutorialAS->play();
        }

        // Characters are due every kTypingSec from the first one, so the typing keeps its pace
        // whatever the frame rate (several characters land in one long frame).
        std::string typed;
        double due = engine::Time::time();
        for (size_t i = 0; i < line.metinler.size();) {
            const size_t n = std::min(utf8Length(static_cast<unsigned char>(line.metinler[i])),
                                      line.metinler.size() - i);
            typed.append(line.metinler, i, n);
            i += n;
            if (tutorialText) tutorialText->setText(typed);
            due += kTypingSec;
            const double left = due - engine::Time::time();
            if (left > 1e-6) co_await engine::wait(left);
        }

        if (line.animasyon) {
            line.animasyon->show();
            co_await engine::wait(4.0);
            if (voicePlaying()) co_await engine::waitUntil([this] { return !voicePlaying(); });
            if (line.animasyon) line.animasyon->hide();
        } else {
            co_await engine::wait(1.0);
            if (voicePlaying()) co_await engine::waitUntil([this] { return !voicePlaying(); });
        }

        ++metinIndex;
        if (tutorialText) tutorialText->setText("");
        if (line.isStop) {
            finish();
            if (tutorialPanel) tutorialPanel->hide();
            co_return;
        }
    }
}

void TutorialController::info(engine::GameObject& item) {
    if (info_ == TutorialInfo::None) return;
    if (item.name == "open") {
        if (infoPanel) infoPanel->show();
        if (info_ == TutorialInfo::ShowHideHold) TimeHolds::of(scene()).hold(this);
    } else if (item.name == "close") {
        if (infoPanel) infoPanel->hide();
        if (info_ == TutorialInfo::ShowHideHold) TimeHolds::of(scene()).release(this);
    }
}

}  // namespace game
