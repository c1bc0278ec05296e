/*
 * Runs one picture question at a time and judges the word the pupil says. playButton() starts
 * next(), which waits, picks a random question from _soruList and opens it for answers. In the
 * cloud path sesRecord() sends the clip from a worker thread, update() collects the reply on the
 * game thread, and sesKontrolBitti() passes the text to soruCevapla(). A right answer, a pass or a
 * timeout removes the question and starts next() again; an empty list ends the game. The flag
 * oyunBasladiMi ties this together: it is true only while a shown question may be answered, so it
 * must be cleared before a question is removed.
 */
#include "game/activities/voice_answer/controller.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/random.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/settings.h"
#include "engine/ui/bind.h"
#include "game/activities/voice_answer/speech_button.h"
#include "game/activity/animation.h"
#include "game/activity/time_holds.h"
#include "game/cache/culture.h"
#include "game/catalogue/selection_state.h"
#include "game/catalogue/settings_keys.h"
#include "game/speech/speech.h"
#include "game/speech/speech_plugin.h"

namespace game::voice_answer {

using engine::GameObject;

namespace {

constexpr float kQuestionSeconds = 30;
constexpr int kMaxQuestions = 15;
constexpr int kRecordSeconds = 7;
// Turkish text spelled as UTF-8 bytes. A hex escape swallows each hex digit that follows it, so a
// letter from a to f directly after an escape would need the literal split in two.
constexpr const char* kNoMicrophone = "Mikrafona eri\xC5\x9Fim sa\xC4\x9Flanamad\xC4\xB1.";
constexpr const char* kNotRecognised = "Sesinizi Tan\xC4\xB1yamad\xC4\xB1k";

// Starts from the traits of the kind and overrides some of them, so a trait not set here keeps the
// value ActivityTraits::of() gave it.
ActivityTraits voiceTraits(const ActivityKind& kind) {
    ActivityTraits t = ActivityTraits::of(kind);
    t.appliesMusicSetting = false;
    t.playEffectTemplateScale = true;
    t.playPanelState = "playPanel";
    t.gamePanelState = "gamePanel";
    t.countdown = Countdown::PerQuestion;
    t.countdownHoldsInMenu = true;
    t.menuFreezesGame = false;
    t.waitAfterBurstSec = 0.5;
    t.scoreDisplay = ScoreDisplay::LabelClamp;
    t.confettiScale = 1;
    t.starsScale = 1;
    t.pictureSide = kPictureSide;
    return t;
}

// Appends the UTF-8 form of `cp`.
void putCodePoint(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // The lead byte takes the bits above the low six, the second byte the rest: U+0131 gives
        // 0xC0 | 4 = 0xC4 and 0x80 | 0x31 = 0xB1.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Reads one code point at `i` and moves past it; a broken sequence is taken byte by byte.
char32_t nextCodePoint(const std::string& s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the length: 0xC4 >> 5 is 6, so two bytes. A continuation
    // byte or an impossible lead gives 0.
    size_t len = b < 0x80           ? 1
                 : (b >> 5) == 0x6  ? 2
                 : (b >> 4) == 0xE  ? 3
                 : (b >> 3) == 0x1E ? 4
                                    : 0;
    // Also catches a sequence cut off by the end of the string, so the loop below can't read past
    // it. The index moves on in every case, which lets the caller's loop end.
    if (len == 0 || i + len > s.size()) {
        ++i;
        return b;
    }
    // Keeps only the payload bits of the lead byte. For C4 B1 that is 4, and the loop makes (4 <<
    // 6) | 0x31 = 0x131, the dotless i.
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            // Only the lead byte is passed over; the byte that broke the sequence is read again as
            // a possible start of its own.
            ++i;
            return b;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += len;
    return cp;
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains `from` is not
    // replaced again. `from` must not be empty: an empty string is found at every position and the
    // loop would not end.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

}  // namespace

std::string lowerByCulture(const std::string& text) {
    const bool turkish = currentCulture().name == "tr-TR";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = nextCodePoint(text, i);
        if (cp == U'I') {
            cp = turkish ? U'\u0131' : U'i';
        } else if (cp == U'\u0130') {
            // Must come before the Latin Extended-A branch, whose pair rule does not fit this
            // letter: its small form is the ASCII i, so two bytes become one.
            cp = U'i';  // dotted capital I
        } else if (cp >= U'A' && cp <= U'Z') {
            // Capital and small ASCII letters lie 0x20 apart: U+0041 becomes U+0061.
            cp += 0x20;
        } else if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) {
            cp += 0x20;  // Latin-1 capitals (Ç, Ö, Ü ...)
        } else if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x131 && cp != 0x138 &&
                   cp != 0x149 && cp != 0x17F) {
            // Latin Extended-A pairs capital and small letter side by side (Ğ ğ, Ş ş); between
            // U+0139 and U+0148 and from U+0179 the capital comes on the odd code point.
            const bool oddCapital = (cp >= 0x139 && cp <= 0x148) || cp >= 0x179;
            // Ş is U+015E, even, and becomes U+015F; ş itself is odd and stays. In the odd ranges
            // Ź, U+0179, becomes U+017A.
            if (oddCapital ? (cp % 2 == 1) : (cp % 2 == 0)) cp += 1;
        } else if (cp == 0x178) {
            cp = 0xFF;  // Ÿ
        }
        putCodePoint(out, cp);
    }
    return out;
}

std::string trimBlanks(const std::string& text) {
    const char* blanks = " \t\r\n\f\v";
    const size_t from = text.find_first_not_of(blanks);
    // For text of blanks alone both searches give npos, and substr() would throw on that start
    // position.
    if (from == std::string::npos) return {};
    const size_t to = text.find_last_not_of(blanks);
    return text.substr(from, to - from + 1);
}

// Hands the base class pointers to the fields of sorular, so it can work on items without knowing
// their type. makeItem() sets only the key, the answer and the pronunciations; the picture and
// sound fields keep their defaults there.
sescontroller::sescontroller(const ActivityKind& kind)
    : ActivityControllerOf<sorular>(voiceTraits(kind), _soruList,
                                    {.key = &sorular::key,
                                     .texts = {&sorular::cevap},
                                     .pictures = {&sorular::soruSprite},
                                     .pictureFlag = &sorular::isSprite,
                                     .sound = &sorular::soruSesi,
                                     .soundFlag = &sorular::isSounds}) {
    temeSesActive = false;  // this scene has no theme music
}

sescontroller::ItemPtr sescontroller::makeItem(const questionsModel& question) {
    auto item = std::make_shared<sorular>();
    item->key = question.key;
    if (question.text) item->cevap = trimBlanks(*question.text);
    const std::string answer = item->cevap.value_or("");
    const std::string description = question.description.value_or("");
    if (!trimBlanks(description).empty()) {
        // Each part as written, blanks at its ends included: only the judge's search of the
        // alternatives trims them.
        size_t from = 0;
        for (;;) {
            const size_t at = description.find(';', from);
            // For the last part `at` is npos; the length is then huge and substr() cuts it at the
            // end of the string. With the text "kalem" and the description "galem; kelem" the list
            // becomes "galem", " kelem", "kalem".
            item->okunuslar.push_back(description.substr(from, at - from));
            if (at == std::string::npos) break;
            from = at + 1;
        }
    }
    // Added even without a description, so the list is never empty and a size above one means
    // there are real alternatives. soruCevapla() relies on this.
    item->okunuslar.push_back(answer);
    return item;
}

void sescontroller::afterPrune() {
    // Goes first because grammar() reads _soruList: the recognizer should get the words of the
    // questions that were kept, not of those dropped.
    capAtFifteen();
    // The on-device recognizer listens for this activity's words only.
    if (engine::Settings::instance().getInt(settingsKey::selectPlugin,
                                            settingsKey::selectPluginDefault) != 2)
        speechPlugin().setGrammar(grammar());
}

void sescontroller::capAtFifteen() {
    // Fifteen or fewer questions stay as they are. Past this line there are at least sixteen, so
    // the copy loop below can't run beyond the end of `keyed`.
    if (_soruList.size() < kMaxQuestions + 1) return;
    // Each item gets a random key and the list is sorted by it: a random order of all of them,
    // of which the first fifteen play.
    std::vector<std::pair<double, std::shared_ptr<sorular>>> keyed;
    keyed.reserve(_soruList.size());
    for (auto& item : _soruList) keyed.emplace_back(engine::Random::value(), item);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    _soruList.clear();
    for (size_t i = 0; i < kMaxQuestions; ++i) _soruList.push_back(keyed[i].second);
}

// ---- Scene start ----

void sescontroller::beforeStart() {
    setPass(false);
    if (seppechbutton) seppechbutton->prepare();
    // The control stays off through the start and the first wait; next() turns it on when a
    // question opens.
    setVoiceControl(false);
    if (loadingButtonAnim) loadingButtonAnim->hide();
    if (voiceButton) voiceButton->show();
    micSetup();
}

void sescontroller::afterStart() {
    // The scene reads the blacklist once; with no resource nothing is ignored.
    karaListeRead();
}

void sescontroller::micSetup() {
    // Without a device minFreq stays as it was, and sesRecord() checks micConnected before it
    // would use that rate.
    if (engine::Microphone::devices().empty()) {
        engine::log::warning("Microphone not connected!");
        micConnected = false;
        return;
    }
    micConnected = true;
    engine::Microphone::getDeviceCaps("", minFreq, maxFreq);
    // minFreq is the rate sesRecord() records with, so it must not stay 0. A reported maximum of
    // 48000 gives 16000, a maximum of 8000 gives 8000; with both limits 0 the pair becomes 16000
    // and 44100. A minimum above 0 is used as reported.
    if (minFreq == 0) {
        if (maxFreq != 0) {
            minFreq = std::min(maxFreq, 16000);
        } else {
            maxFreq = 44100;
            minFreq = 16000;
        }
    }
}

std::vector<std::string> sescontroller::grammar() const {
    std::vector<std::string> phrases;
    auto add = [&](const std::string& p) {
        const std::string t = trimBlanks(p);
        // Phrases are compared after trimming but with their case, so "Elma" and "elma" both stay
        // while "elma" and " elma" count as one.
        if (!t.empty() && std::find(phrases.begin(), phrases.end(), t) == phrases.end())
            phrases.push_back(t);
    };
    for (const auto& item : _soruList) {
        if (item->cevap) add(*item->cevap);
        for (const auto& o : item->okunuslar) add(o);
    }
    return phrases;
}

// ---- Play ----

void sescontroller::playButton() {
    startPlayPanels(true, true);
    if (timeBar) timeBar->SetMaxTime(maxTime);
    currentTime = maxTime;
    if (soruImage) soruImage->gameObject().hide();
    startCoroutine(next());
}

engine::Task sescontroller::next() {
    setPass(false);
    // The pause leaves the coloured answer of the previous question on screen. The game may end in
    // the meantime, hence the check right after it.
    co_await engine::wait(2.0);
    if (oyunBitti) co_return;
    if (voiceButton) voiceButton->show();
    if (auto* replay = sesTekrarInstance.get()) scene().destroy(*replay);
    sesTekrarInstance = {};
    buttonEklendiMi = false;
    if (cevaptext) cevaptext->setText(" ");
    // Clears what belonged to the previous question, the replay button included; with
    // buttonEklendiMi false, the next wrong answer can add a new one.
    okunuslarList.clear();
    if (soru) soru->show();
    if (_soruList.empty()) {
        oyunBitti = true;
        endGame();
        co_return;
    }
    setVoiceControl(true);
    if (voiceButton) voiceButton->show();
    setPass(false);
    if (sureBasladiMi) {
        maxTime = currentTime = kQuestionSeconds;
        if (timeBar) timeBar->SetMaxTime(kQuestionSeconds);
    } else {
        sureBasladiMi = true;
    }
    // Set after the clock is refilled: from here the countdown runs and soruCevapla() accepts
    // text.
    oyunBasladiMi = true;
    // The index stays valid only until the question is removed; current() and removeCurrent() both
    // go by it.
    rnd = engine::Random::range(0, static_cast<int>(_soruList.size()));
    const auto& item = _soruList[static_cast<size_t>(rnd)];
    if (item->isSprite) {
        // The answer and its pronunciations are copied, so they can still be shown and compared
        // without reaching into the list.
        dogruCevap = item->cevap.value_or("");
        if (soruImage) {
            soruImage->setSprite(item->soruSprite);
            soruImage->gameObject().show();
        }
        okunuslarList = item->okunuslar;
    } else {
        startCoroutine(next());
    }
}

void sescontroller::update() {
    // A reply is taken only once its thread has published it.
    if (bekleyenCevap && bekleyenCevap->sesKontrolBittiFlag.load(std::memory_order_acquire)) {
        response = bekleyenCevap->response;
        // Let go before the reply is handled, so one reply is judged once and a new request can
        // take the slot.
        bekleyenCevap.reset();
        sesKontrolBitti(response);
    }
    ActivityController::update();
}

void sescontroller::onQuestionTimeUp() {
    // The countdown stands until the next question is shown: it must not run out again.
    oyunBasladiMi = false;
    if (seppechbutton) seppechbutton->sureBitti();
    // A recording still running when the time is up is dropped, never sent for the next one.
    if (engine::Microphone::isRecording("")) engine::Microphone::end("");
    setVoiceControl(false);
    setPass(false);
    if (loadingButtonAnim) loadingButtonAnim->hide();
    if (voiceButton) voiceButton->hide();
    isStartRecord = false;
    isStopRecord = false;
    if (as_) as_->playOneShot(no);
    // Shows the missed answer, removes the question and starts the next one, just as the pass
    // button does.
    pasGec();
}

// ---- Recording (cloud path) ----

void sescontroller::sesRecord() {
    // Works on the two request flags: isStartRecord opens the microphone if it is idle,
    // isStopRecord closes it and sends the clip. Once the time is up neither is served.
    if (!micConnected) {
        showHeard(kNoMicrophone);
        return;
    }
    response.clear();
    if (currentTime <= 0) return;
    if (!engine::Microphone::isRecording("") && isStartRecord) {
        mikrofonClip = engine::Microphone::start("", true, kRecordSeconds, minFreq);
        if (!mikrofonClip) showHeard(kNoMicrophone);
    } else if (isStopRecord) {
        if (loadingButtonAnim) loadingButtonAnim->show();
        if (voiceButton) voiceButton->hide();
        speechTextResponse.clear();
        engine::Microphone::end("");
        engine::log::info("Recording Stopped");
        if (!mikrofonClip) {
            // There is nothing to send, so no reply will come to undo the loading state set above;
            // it has to be undone here.
            giveVoiceBack();
            return;
        }
        // Each request has its own reply object, held by both the thread and the controller.
        // Replacing bekleyenCevap abandons an older request: its thread still writes, but into an
        // object that update() no longer looks at.
        auto reply = std::make_shared<CloudReply>();
        bekleyenCevap = reply;
        // The key goes into the path unescaped, as the service expects it; it is never logged.
        std::thread([reply, request = Speech::fromClip(*mikrofonClip), base = speechBaseUri(),
                     path = recognizeUrl(DBMenager::voiceAPIKey.value_or(""))] {
            // Counted as work in flight, so a headless clock keeps to network time meanwhile.
            engine::PendingWork::Token inFlight;
            std::string text;
            request.sendToApi(base, path, text);
            reply->response = std::move(text);
            reply->sesKontrolBittiFlag.store(true, std::memory_order_release);
        }).detach();
    }
}

void sescontroller::showHeard(const std::string& text) {
    if (!speechText) return;
    speechText->setText(text);
    // The label's bubble comes with its first text: the on-device path never fills it.
    if (GameObject* bubble = speechText->gameObject().parent()) bubble->show();
}

void sescontroller::giveVoiceBack() {
    if (loadingButtonAnim) loadingButtonAnim->hide();
    if (voiceButton) voiceButton->show();
    setVoiceControl(true);
}

void sescontroller::sesKontrolBitti(const std::string& reply) {
    auto show = [this] { showHeard(speechTextResponse); };
    // An empty reply counts as a failed attempt, not as an answer: the message is shown and the
    // pupil may speak again without a wrong mark.
    if (reply.empty()) {
        speechTextResponse += kNotRecognised;
        show();
        giveVoiceBack();
        return;
    }
    const std::optional<std::string> transcript = readTranscript(reply);
    // An error text of the service or a failure message is no JSON object at all.
    const auto doc = nlohmann::json::parse(reply, nullptr, false);
    const bool decodes = doc.is_object();
    if (transcript) {
        speechTextResponse += *transcript;
        show();
        soruCevapla(speechTextResponse);
        if (seppechbutton) seppechbutton->efektKapat();
    } else if (decodes) {
        giveVoiceBack();
        speechTextResponse += kNotRecognised;
        show();
        // The service answered but heard no words. The message itself goes to the judge, so unlike
        // a failed request this normally counts as a wrong answer and opens the pass button.
        soruCevapla(speechTextResponse);
        if (seppechbutton) seppechbutton->efektKapat();
    } else {
        speechTextResponse += kNotRecognised;
        show();
        giveVoiceBack();
    }
}

// ---- Judging ----

std::string sescontroller::karsilastirmayaHazirla(const std::string& input) {
    // Brings both sides of a comparison to one form. The dotless i is replaced after lowering, so
    // the culture makes no difference: "Işık!" loses its mark, becomes "ışık" under Turkish rules
    // or "işık" otherwise, and ends as "işik" both times.
    std::string s = input;
    for (const char* c : {" ", "-", "'", ".", "?", "-", "_", "!", ":", "\xE2\x80\x99", ":", ";",
                          "*", "/", "+", ","})
        replaceAll(s, c, "");
    s = lowerByCulture(s);
    replaceAll(s, "\xC4\xB1", "i");  // dotless i
    return s;
}

void sescontroller::soruCevapla(const std::string& cevap) {
    if (loadingButtonAnim) loadingButtonAnim->hide();
    if (voiceButton) voiceButton->show();
    // The blacklist is matched against the raw text, so case, blanks and punctuation must agree
    // exactly.
    const bool blacklisted =
        std::any_of(_karaList.begin(), _karaList.end(),
                    [&](const karaListClass& k) { return k.karaKelime == cevap; });
    // Between questions (after the time ran out or a right answer) nothing is judged: the
    // question the text was meant for is gone.
    if (blacklisted || currentTime <= 0 || !oyunBasladiMi || oyunBitti || !current()) {
        // Ignored text only clears the verdict: no sound, no replay button, and the question stays
        // open if it was.
        if (cevaptext) cevaptext->setText("");
        return;
    }
    engine::log::info(cevap);
    std::string answer = cevap;
    const std::string heardLower = lowerByCulture(cevap);
    // A pronunciation that matches apart from case stands for the answer itself, so the check
    // below then succeeds.
    for (const auto& o : okunuslarList)
        if (lowerByCulture(o) == heardLower) {
            answer = dogruCevap;
            break;
        }
    auto form = [](const std::string& s) {
        // Preparing the text removes spaces anywhere but not tabs or line breaks; the trim takes
        // those off the ends.
        return lowerByCulture(trimBlanks(karsilastirmayaHazirla(s)));
    };
    const std::string answerForm = form(answer);
    if (answerForm == form(dogruCevap)) {
        rightAnswer();
        return;
    }
    // A single entry is the answer itself, which was already compared above.
    if (okunuslarList.size() > 1) {
        for (const auto& o : okunuslarList) {
            engine::log::info("Alternative  : " + karsilastirmayaHazirla(o));
            if (form(o) == answerForm) {
                rightAnswer();
                return;
            }
        }
    }
    wrongAnswer(answer);
}

std::shared_ptr<sorular> sescontroller::current() const {
    // After a removal the index may lie past the end: with three questions and rnd 2, erasing
    // leaves two and this returns null. After erasing index 0 it would give the following
    // question, so a non-null result alone does not prove that a question is open.
    if (rnd < 0 || static_cast<size_t>(rnd) >= _soruList.size()) return nullptr;
    return _soruList[static_cast<size_t>(rnd)];
}

void sescontroller::removeCurrent() {
    if (rnd >= 0 && static_cast<size_t>(rnd) < _soruList.size())
        _soruList.erase(_soruList.begin() + rnd);
}

void sescontroller::rightAnswer() {
    setVoiceControl(false);
    if (cevaptext) cevaptext->setText("<color=green>" + dogruCevap + "</color>");
    if (as_) as_->playOneShot(yes);
    ++dogruSay;
    removeCurrent();
    oyunBasladiMi = false;  // the countdown waits for the next question
    startCoroutine(next());
}

// The question stays current and its clock runs on, so the pupil can try again, hear the word or
// pass. buttonEklendiMi limits this to one replay button per question.
void sescontroller::wrongAnswer(const std::string& heard) {
    if (cevaptext) cevaptext->setText("<color=red>" + heard + "</color>");
    if (as_) as_->playOneShot(no);
    setPass(true);
    if (!buttonEklendiMi) addReplayButton();
}

void sescontroller::addReplayButton() {
    if (!sesTekrarButton || !sesTekrarPoint) return;
    GameObject& replay = scene().instantiate(sesTekrarButton, {}, 0, sesTekrarPoint.get());
    replay.transform().localPosition = {0, 0, 0};
    replay.transform().localScale = {1, 1, 1};
    if (auto* b = replay.getComponent<engine::Button>())
        engine::bindClick(*b, *this, [](sescontroller& c) { c.sesTekrar(); });
    // Kept so that next() can destroy the button when the question changes.
    sesTekrarInstance = &replay;
    spawnEffect(addFX, replay.transform().position(), 1.0f, 3.0);
    if (sfx) sfx->playOneShot(addSFX);
    buttonEklendiMi = true;
}

void sescontroller::pasGec() {
    if (oyunBitti) return;
    setVoiceControl(false);
    // Uses the copied answer in dogruCevap, which removing the question does not touch.
    if (cevaptext) cevaptext->setText("<color=black>" + dogruCevap + "</color>");
    removeCurrent();
    setPass(false);
    oyunBasladiMi = false;
    startCoroutine(next());
}

void sescontroller::sesTekrar() {
    auto item = current();
    if (!item || !yonergeAS) return;
    yonergeAS->setClip(item->soruSesi);
    yonergeAS->play();
}

void sescontroller::sonrakiButton() {
    startCoroutine(next());
}

void sescontroller::aciklama(GameObject& item) {
    if (item.name == "open") {
        // The address of the member identifies the hold, so "close" must release with the same
        // address that "open" used.
        TimeHolds::of(scene()).hold(&aciklamaPanel);
        if (aciklamaPanel) aciklamaPanel->show();
    } else if (item.name == "close") {
        TimeHolds::of(scene()).release(&aciklamaPanel);
        if (aciklamaPanel) aciklamaPanel->hide();
    }
}

void sescontroller::karaListeRead() {
    const std::string text = engine::AppPaths::textResource("karaliste");
    if (text.empty()) return;
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    // The order of the tests matters: the document is const, and indexing a const object by a key
    // it lacks is undefined behaviour.
    if (!doc.is_object() || !doc.contains("_kara") || !doc["_kara"].is_array()) {
        engine::log::warning("karaliste is not a blacklist");
        return;
    }
    const auto& words = doc["_kara"];
    for (size_t i = 0; i < words.size(); i += 2)
        if (words[i].is_string()) _karaList.push_back({words[i].get<std::string>()});
}

// ---- Controls ----

void sescontroller::setVoiceControl(bool on) {
    if (auto* b = seppechbutton.get()) b->setEnabled(on);
}

void sescontroller::setPass(bool on) {
    if (auto* b = pasButton.get()) b->setInteractable(on);
}

// ---- End ----

void sescontroller::endGame() {
    // Both controls are switched off before the base class ends the game, so no new answer or pass
    // can start from them.
    setVoiceControl(false);
    setPass(false);
    ActivityController::endGame();
}

int sescontroller::computeScore() {
    // The question count is raised to at least 1, so an activity without questions never passes a
    // total of 0 to the score formula. puan is static and keeps the result beyond this controller.
    puan = scoreHesaplaQuiz(std::max(soruSayisi, 1), dogruSay);
    return puan;
}

void sescontroller::onDestroy() {
    // The reply of a request still in flight has nowhere to go; its thread keeps only the
    // shared reply alive. A recording of this scene ends with it.
    bekleyenCevap.reset();
    if (engine::Microphone::isRecording("")) engine::Microphone::end("");
}

}  // namespace game::voice_answer
