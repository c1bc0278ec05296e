/*
 * Runs a spelling game: a random word is dealt as shuffled letter crates, and the pupil taps them
 * in the word's order. Coroutines carry a word through its stages: the hidden answer row, the
 * crates, the slots, then either the celebration or the written-out answer, after which the next
 * word starts or the game ends. Taps are judged between those stages, and flags keep them out
 * while the slots are missing or the word is over. The stages share the current word, the crate
 * list and the counters, which are reset at the start of each word. The text helpers at the top
 * split UTF-8 text into the letters that crates, slots and answers are made from.
 */
#include "game/activities/cargo/controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/text.h"
#include "engine/ui/bind.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/activity/animation.h"
#include "game/activity/effects.h"
#include "game/kit/palette.h"

namespace game::cargo {

using engine::GameObject;

namespace {

ActivityTraits kargoTraits(const ActivityKind& kind) {
    ActivityTraits t = ActivityTraits::of(kind);
    t.playEffectScale = std::nullopt;  // the play button comes without confetti here
    t.countdown = Countdown::None;
    t.touchOutsideCloses = true;
    t.playPanelState = "playPanel";
    t.gamePanelState = "gamePanel";
    t.scoreDisplay = ScoreDisplay::LabelZeroBelowOne;
    t.confettiScale = 1;
    t.starsScale = 1;
    return t;
}

// Bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    // Bytes 0xF8 to 0xFF start no UTF-8 sequence but pass this test too, so the inner choice sends
    // them to length 1.
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Takes one whole character, not a byte. The last case is the no-break space U+00A0, which is two
// bytes long in UTF-8; trimText therefore has to try both lengths.
bool isWhite(std::string_view ch) {
    return ch == " " || ch == "\t" || ch == "\n" || ch == "\r" || ch == "\v" || ch == "\f" ||
           ch == "\xC2\xA0";
}

// U+0300 .. U+036F: a combining mark belongs to the character before it.
bool isCombining(std::string_view ch) {
    if (ch.size() != 2) return false;
    const auto a = static_cast<unsigned char>(ch[0]), b = static_cast<unsigned char>(ch[1]);
    // U+0300 is CC 80 and U+036F is CD AF, so the range crosses two lead bytes; CD B0 is already
    // U+0370 and no combining mark.
    return (a == 0xCC && b >= 0x80) || (a == 0xCD && b < 0xB0);
}

engine::Button* buttonOf(GameObject* box) {
    return box ? box->getComponent<engine::Button>() : nullptr;
}

}  // namespace

// Cuts white space from both ends and returns a copy; a text of white space alone gives an empty
// string. With a no-break space, a space and then "ev", b goes from 0 to 2 to 3 and "ev" is left.
std::string trimText(std::string_view text) {
    auto white = [&](size_t at, size_t n) { return isWhite(text.substr(at, n)); };
    size_t b = 0, e = text.size();
    while (b < e) {
        if (white(b, 1))
            ++b;
        else if (e - b >= 2 && white(b, 2))
            b += 2;
        else
            break;
    }
    // From the back a character's last byte is seen first. "à" ends in C3 A0: A0 alone is not
    // white and neither is the pair, so the letter stays whole.
    while (e > b) {
        if (white(e - 1, 1))
            --e;
        else if (e - b >= 2 && white(e - 2, 2))
            e -= 2;
        else
            break;
    }
    return std::string(text.substr(b, e - b));
}

// Lowers text with the Turkish letters kept but "I" read as the English capital: "IŞIK" becomes
// "işik".
std::string englishLower(std::string_view text) {
    // The Turkish mapping is right for every letter but the dotless pair: an ASCII "I" is an
    // English capital i here.
    std::string s(text);
    // Replacing single bytes cannot damage a longer character, since every byte of a multi-byte
    // UTF-8 sequence is 0x80 or above.
    for (char& c : s)
        if (c == 'I') c = 'i';
    return engine::turkishLower(s);
}

// Splits the lowered text into one string for each character, in order; an empty text gives an
// empty list. A combining mark joins the letter before it, so "s" with a separate cedilla still
// makes one crate. At the start or after a space there is no letter to join, and the mark stands
// alone.
std::vector<std::string> harfler(std::string_view text) {
    const std::string lower = englishLower(text);
    std::vector<std::string> out;
    for (size_t i = 0; i < lower.size();) {
        // A sequence cut off at the end of the text is shortened to what is there. The length is
        // at least 1, so the loop moves on each time.
        const size_t n =
            std::min(sequenceLength(static_cast<unsigned char>(lower[i])), lower.size() - i);
        std::string ch = lower.substr(i, n);
        i += n;
        if (isWhite(ch)) {
            // All kinds of white space become a plain space, because later steps find gaps by
            // comparing with " ". Two in a row stay two entries and make two gaps.
            out.emplace_back(" ");
        } else if (isCombining(ch) && !out.empty() && out.back() != " ") {
            // A decomposed "İ" lowers to "i" and its dot, which "i" already has.
            if (!(ch == "\xCC\x87" && out.back() == "i")) out.back() += ch;
        } else {
            out.push_back(std::move(ch));
        }
    }
    return out;
}

engine::Text* crateLabel(GameObject& box) {
    GameObject* label = box.child(0);
    return label ? label->getComponent<engine::Text>() : nullptr;
}

// ---- kargoItemMove ----

void kargoItemMove::startLerping(engine::Vec3 start, engine::Vec3 end) {
    // A call during a glide replaces it: the new start, end and time take over at once.
    startPos = start;
    endPos = end;
    timeStartedLerping = static_cast<float>(engine::Time::time());
    shouldLerp = true;
}

engine::Vec3 kargoItemMove::Lerp(engine::Vec3 start, engine::Vec3 end, float timeStartedLerping,
                                 float lerpTime) {
    const float since = static_cast<float>(engine::Time::time()) - timeStartedLerping;
    // The clamp holds the crate at its ends: with a lerpTime of 0.5, 0.2 s gives t = 0.4 and 0.7 s
    // gives 1. A lerpTime of zero or less jumps straight to the end instead of dividing by it.
    const float t = lerpTime > 0 ? std::clamp(since / lerpTime, 0.0f, 1.0f) : 1.0f;
    return start + (end - start) * t;
}

void kargoItemMove::update() {
    if (!shouldLerp) return;
    gameObject().transform().setPosition(Lerp(startPos, endPos, timeStartedLerping, lerpTime));
    if (static_cast<float>(engine::Time::time()) - timeStartedLerping >= lerpTime) {
        // Lands on the exact end position, free of rounding, and then leaves the position alone
        // until the next start.
        gameObject().transform().setPosition(endPos);
        shouldLerp = false;
    }
}

// ---- kargoController ----

kargoController::kargoController(const ActivityKind& kind)
    : ActivityControllerOf<kargoSoruClass>(kargoTraits(kind), soruList,
                                           {.key = &soruClass::key,
                                            .texts = {&soruClass::soru},
                                            .pictures = {&soruClass::soruSprite},
                                            .pictureFlag = &soruClass::isSprite,
                                            .sound = &soruClass::soruSesi,
                                            .soundFlag = &soruClass::isSound}) {}

kargoController::ItemPtr kargoController::makeItem(const questionsModel& question) {
    auto word = std::make_shared<soruClass>();
    word->key = question.key;
    // A question without text keeps an empty letter list, which keepItem then turns down.
    if (question.text) {
        word->soru = trimText(*question.text);
        // Split from the trimmed text, so no gap can stand at either end of the word.
        word->letters = harfler(*word->soru);
    }
    return word;
}

bool kargoController::keepItem(const soruClass& word) const {
    if (!ActivityControllerOf::keepItem(word)) return false;
    // A text of nothing but spaces has no crate to tap: it could never be completed or lost.
    return std::any_of(word.letters.begin(), word.letters.end(),
                       [](const std::string& c) { return c != " "; });
}

void kargoController::beforePrune() {
    engine::log::info("# of item before check: " + std::to_string(soruList.size()));
}

int kargoController::computeScore() {
    // Lost words never raise dogruSayisi, so they count as wrong. Without any question the score
    // is 0 and nothing is worked out against a total of zero.
    return soruSayisi > 0 ? scoreHesaplaQuiz(soruSayisi, dogruSayisi) : 0;
}

int kargoController::yuvarla(float x) {
    // In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(x));
}

// Picks the heart that w wrong taps cost in a word of L cells: 0, 1 or 2, or -1 for none. For L =
// 5 the limits round to 2, 3 and 5: the first wrong tap costs nothing, the second gives 0, the
// third and fourth give 1, and the fifth gives 2. The same index can come back on several taps,
// which hideHeart allows for.
int kargoController::kaybedilenKalp(int L, int w) {
    // Single precision on purpose: the thirds children meet come from float products.
    const float l = static_cast<float>(L);
    const int third = yuvarla(0.33f * l), twoThirds = yuvarla(0.66f * l),
              whole = yuvarla(0.99f * l);
    // Tested first so that the word is lost at w = L whatever the rounded limits are.
    if (w >= L) return 2;
    if (third <= w && w < twoThirds) return 0;
    if (twoThirds <= w && w < whole) return 1;
    return -1;
}

bool kargoController::kalpVar(int i) const {
    GameObject* slot = canlar ? canlar->child(static_cast<size_t>(i)) : nullptr;
    if (!slot) return false;
    // In a slot with children, child 0 is the full heart; a slot without any is itself the heart.
    GameObject* full = slot->childCount() > 0 ? slot->child(0) : slot;
    return full->activeSelf();
}

void kargoController::hideHeart(int i) {
    GameObject* slot = canlar ? canlar->child(static_cast<size_t>(i)) : nullptr;
    if (!slot) return;
    // The full heart goes; the empty one under it stays to show what was lost.
    GameObject* full = slot->childCount() > 0 ? slot->child(0) : slot;
    // cevapVer may ask for the same heart on tap after tap; only the first request hides it and
    // plays the effect.
    if (!full->activeSelf()) return;
    full->hide();
    game::spawnEffect(scene(), kalpFX, full->transform().position(), nullptr, std::nullopt, 2.0);
}

void kargoController::showHearts() {
    if (!canlar) return;
    for (size_t i = 0; i < 3 && i < canlar->childCount(); ++i) {
        GameObject* slot = canlar->child(i);
        (slot->childCount() > 0 ? slot->child(0) : slot)->show();
    }
}

void kargoController::showPicture() {
    if (!soruImage) return;
    if (current) soruImage->setSprite(current->soruSprite);
    // colorAlpha runs from 0 to 255 and the colour wants 0 to 1. Each wrong tap raises it, so the
    // picture grows clearer as the word goes badly.
    soruImage->color = engine::Color(1, 1, 1, colorAlpha / 255.0f);
}

// Shrinks the rows when the word is too wide and never enlarges them. All three holders get the
// same scale, so a crate is as large as the slot it glides to. The count includes spaces, because
// the slot and answer rows have cells for them.
void kargoController::fitRows(int cells) {
    const float width = cells * kCell + std::max(0, cells - 1) * kGap;
    const float s = width > kRowWidth ? kRowWidth / width : 1.0f;
    for (auto* holder : {ItemParent.get(), konumParent.get(), cevapYanlisParent.get()})
        if (holder) holder->transform().localScale = {s, s, 1};
}

GameObject& kargoController::makeFromItem(GameObject* parent, const std::string& ch, int index,
                                          int count) {
    GameObject& box = scene().instantiate(item, {}, 0, parent);
    box.transform().localScale = {1, 1, 1};
    // Centres the row on its parent: with a count of 4 the indexes 0 to 3 stand at -1.5, -0.5, 0.5
    // and 1.5 steps of one cell and gap.
    box.transform().localPosition = {(index - (count - 1) / 2.0f) * (kCell + kGap), 0, 0};
    // The name carries the letter; cevapVer and dealtInOwnOrder compare it with the word.
    box.name = ch;
    if (auto* label = crateLabel(box)) label->setText(ch);
    // Closed (invisible) until it opens.
    playAnimation(&box, "kargoItemKapali");
    return box;
}

void kargoController::removeChildren(GameObject* parent) {
    if (!parent) return;
    for (GameObject* c : parent->children()) scene().destroy(*c);
}

void kargoController::playButton() {
    startPlayPanels(true, true);
    startCoroutine(soruAdd());
}

// Starts one word: clears what the last one left, picks a word, builds its closed answer row, says
// it and hands over to listeChange. An empty list ends the coroutine before anything is dealt.
engine::Task kargoController::soruAdd() {
    lettersClone.clear();
    objList.clear();
    pausedBoxes_.clear();
    lettersKonumSayisi = lettersCevapSayisi = cevapSayisi = letterSayisi = wrongCount = 0;
    // Makes cevapVer ignore taps until bosObjAdd has built this word's slots.
    slotsReady = false;
    kelimeBitti = false;
    co_await engine::wait(0.5);
    if (soruList.empty()) co_return;

    rndSoru = engine::Random::range(0, static_cast<int>(soruList.size()));
    current = soruList[static_cast<size_t>(rndSoru)];
    colorAlpha = kStartAlpha;
    showPicture();

    const int n = static_cast<int>(current->letters.size());
    fitRows(n);
    for (int i = 0; i < n; ++i) {
        const std::string& ch = current->letters[static_cast<size_t>(i)];
        GameObject& answer = makeFromItem(cevapYanlisParent.get(), ch, i, n);
        // A space's answer letter keeps its place in the row and shows nothing; the others are
        // lettered in the accent colour, so the word shown written out reads as the answer.
        if (ch == " ") answer.hide();
        if (auto* label = crateLabel(answer)) label->style.color = look::kAccent;
        // Answer letters are made from the crate template, so their button and their hold on taps
        // are taken away.
        if (auto* b = buttonOf(&answer)) b->setEnabled(false);
        if (auto* img = answer.getComponent<engine::Image>()) img->raycastTarget = false;
    }
    if (as_) {
        as_->setClip(current->soruSesi);
        as_->play();
    }
    // letterCount keeps the spaces and sets how many wrong taps lose the word; letterSayisi,
    // counted after the spaces are gone, is the number of crates to place. For "ev al" they are 5
    // and 4.
    letterCount = n;
    // Both copies are taken before the spaces are erased: lettersClone is used up by dealing,
    // while lettersClone2 refills it for a new deal and gives bosObjAdd the gaps.
    lettersClone = current->letters;
    lettersClone2 = current->letters;
    // This changes the question itself, since current shares it with soruList. It is not dealt a
    // second time, because a finished or lost word is erased from the list.
    std::erase(current->letters, std::string(" "));
    letterSayisi = static_cast<int>(current->letters.size());
    ownOrder_ = current->letters;
    startCoroutine(listeChange());
}

bool kargoController::dealtInOwnOrder() const {
    // Against the word without its spaces: the crates never hold one, so comparing them with
    // the spaced word would let a two-word text start in its right order.
    if (objList.size() != ownOrder_.size()) return false;
    for (size_t k = 0; k < objList.size(); ++k) {
        const GameObject* box = objList[k].get();
        if (!box || box->name != ownOrder_[k]) return false;
    }
    return true;
}

bool kargoController::canComeOutOtherwise() const {
    // One crate, or crates that all carry the same letter, can only come out in the word's order.
    for (size_t k = 1; k < ownOrder_.size(); ++k)
        if (ownOrder_[k] != ownOrder_[0]) return true;
    return false;
}

// Draws letters at random until none are left, then deals afresh if the crates happen to spell the
// word. "ev" dealt as e, v is thrown away until it comes out as v, e. Only then do the crates open
// and the slots appear.
engine::Task kargoController::listeChange() {
    for (;;) {
        co_await engine::wait(0.01);
        if (!lettersClone.empty()) {
            const size_t at = static_cast<size_t>(
                engine::Random::range(0, static_cast<int>(lettersClone.size())));
            const std::string ch = lettersClone[at];
            lettersClone.erase(lettersClone.begin() + static_cast<std::ptrdiff_t>(at));
            if (ch == " ") continue;
            // The index is the number of crates so far and the count leaves out spaces, so the
            // crate row has no gaps that would give away where the words divide.
            GameObject& box =
                makeFromItem(ItemParent.get(), ch, static_cast<int>(objList.size()), letterSayisi);
            if (auto* b = buttonOf(&box)) {
                // Taps count once the slots exist (bosObjAdd switches this on).
                b->setEnabled(false);
                engine::bindClick(*b, *this, box,
                                  [](kargoController& c, GameObject& g) { c.cevapVer(g); });
            }
            objList.emplace_back(&box);
            co_await engine::wait(0.01);
            continue;
        }
        // The second test keeps the loop from running forever on a word such as "aaa", whose
        // crates spell it in any order.
        if (dealtInOwnOrder() && canComeOutOtherwise()) {
            for (auto& h : objList)
                if (GameObject* box = h.get()) scene().destroy(*box);
            objList.clear();
            lettersClone = lettersClone2;
            continue;
        }
        break;
    }
    for (auto& h : objList) {
        // The waits let other code run between crates, so a handle may have lost its crate and is
        // looked up anew each time.
        GameObject* box = h.get();
        if (!box) continue;
        playAnimation(box, "kargoItemOpenAnim");
        spawnEffect(addFX, box->transform().position(), kReferenceUnit, 5.0);
        co_await engine::wait(0.1);
    }
    co_await bosObjAdd();
}

engine::Task kargoController::bosObjAdd() {
    co_await engine::wait(0.01);
    const int n = static_cast<int>(lettersClone2.size());
    for (int i = 0; i < n; ++i) {
        GameObject& slot = scene().instantiate(bosObj, {}, 0, konumParent.get());
        slot.transform().localScale = {1, 1, 1};
        // The same formula as in makeFromItem, with spaces counted, so each slot lines up with its
        // letter in the answer row.
        slot.transform().localPosition = {(i - (n - 1) / 2.0f) * (kCell + kGap), 0, 0};
        if (lettersClone2[static_cast<size_t>(i)] == " ") {
            slot.name = kBos;
            // A space's slot is a gap in the row.
            if (auto* img = slot.getComponent<engine::Image>()) img->setEnabled(false);
            for (GameObject* c : slot.children()) c->hide();
        }
    }
    // No new deal can follow from here, so the copy with the spaces has done its work.
    lettersClone2.clear();
    slotsReady = true;
    for (auto& h : objList) {
        if (!h) continue;
        if (isPuause)
            pausedBoxes_.push_back(h);  // the side menu is open: they come on at resume
        else if (auto* b = buttonOf(h.get()))
            b->setEnabled(true);
    }
}

// Judges a tap on a crate against the next letter due. Letters are compared, not crates, so in
// "anne" either "n" fits either place. A right tap sends the crate to its slot and may finish the
// word; a wrong one may cost a heart, clears the picture a little and may lose the word.
void kargoController::cevapVer(GameObject& box) {
    if (!current || !slotsReady || kelimeBitti || oyunBitti) return;
    auto* button = buttonOf(&box);
    if (!button || !button->enabled()) return;
    const auto& letters = current->letters;
    if (lettersCevapSayisi >= static_cast<int>(letters.size())) return;

    if (box.name == letters[static_cast<size_t>(lettersCevapSayisi)]) {
        button->setEnabled(false);
        // A placed crate never stands in the way of a tap on the others, even while it glides
        // over them.
        if (auto* img = box.getComponent<engine::Image>()) img->raycastTarget = false;
        if (as_) as_->playOneShot(yes);
        // Every space's slot ahead is skipped, so letters after a gap of several spaces still
        // land in their own slots.
        const int slots = konumParent ? static_cast<int>(konumParent->childCount()) : 0;
        // For "ev al" the slots are e, v, gap, a, l. After two letters the position is 2, a gap,
        // so it moves to 3 and the "a" lands there.
        while (lettersKonumSayisi < slots &&
               konumParent->child(static_cast<size_t>(lettersKonumSayisi))->name == kBos)
            ++lettersKonumSayisi;
        if (lettersKonumSayisi < slots)
            if (auto* move = box.getComponent<kargoItemMove>())
                move->startLerping(box.transform().position(),
                                   konumParent->child(static_cast<size_t>(lettersKonumSayisi))
                                       ->transform()
                                       .position());
        spawnEffect(correctFX, box.transform().position(), kReferenceUnit, 5.0);
        // Letters and slots need separate positions, because the letters hold no spaces and the
        // slots do.
        ++lettersCevapSayisi;
        ++cevapSayisi;
        ++lettersKonumSayisi;
        if (cevapSayisi == letterSayisi) {
            ++dogruSayisi;
            colorAlpha = 255;
            showPicture();
            if (finishPos) spawnEffect(finishFX, finishPos->transform().position(), 2.0f, 5.0);
            if (as_) as_->playOneShot(finishSound);
            // current still owns the question after this, so its sound and picture stay usable
            // while the word is celebrated.
            std::erase(soruList, current);
            // Blocks taps until soruAdd clears it for the next word.
            kelimeBitti = true;
            startCoroutine(sonrakiSoru("dogru", 5));
        }
        return;
    }

    ++wrongCount;
    const int L = letterCount, w = wrongCount;
    const int lost = kaybedilenKalp(L, w);
    // The last heart, index 2, is left to the branch for the lost word below.
    if (lost == 0 || lost == 1) hideHeart(lost);
    if (as_) as_->playOneShot(no);
    // Capped before the cast, as a sum of 270 would otherwise wrap round to 14 and dim the
    // picture. The tapped crate stays enabled, since its letter is still to be placed.
    colorAlpha = static_cast<std::uint8_t>(std::min(255, colorAlpha + alphaAdimi(L)));
    showPicture();
    playAnimation(&box, "kargoItemSalla");
    spawnEffect(worngFX, box.transform().position(), kReferenceUnit, 5.0);
    if (w >= L) {
        hideHeart(2);
        colorAlpha = 255;
        showPicture();
        wrongCount = 0;
        kelimeBitti = true;
        startCoroutine(yanlisCevapKonumla());
    }
}

// Clears the table after a finished word and moves on. deger is taken by value so that the text
// lives in the coroutine through its waits.
engine::Task kargoController::sonrakiSoru(std::string deger, double time) {
    co_await engine::wait(time);
    removeChildren(konumParent.get());
    co_await engine::wait(0.1);
    // Handles are collected first because the loop waits between crates; one destroyed meanwhile
    // reads as null and is skipped.
    std::vector<engine::Handle<GameObject>> boxes;
    if (ItemParent)
        for (GameObject* c : ItemParent->children()) boxes.emplace_back(c);
    for (auto& h : boxes) {
        GameObject* box = h.get();
        if (!box) continue;
        if (deger == "dogru")
            spawnEffect(confetiFX, box->transform().position(), 0.5f, 1.0);
        else
            spawnEffect(addFX, box->transform().position(), kReferenceUnit, 1.0);
        box->hide();
        co_await engine::wait(0.1);
    }
    removeChildren(ItemParent.get());
    removeChildren(cevapYanlisParent.get());
    co_await engine::wait(0.4);
    afterWord();
}

// Ends a lost word by showing the answer. The slots and crates make way, then the answer letters
// that soruAdd built closed open one by one.
engine::Task kargoController::yanlisCevapKonumla() {
    removeChildren(konumParent.get());
    if (ItemParent)
        for (GameObject* c : ItemParent->children()) c->hide();
    // The word is said once more as it is shown written out.
    if (as_ && current) {
        as_->setClip(current->soruSesi);
        as_->play();
    }
    std::vector<engine::Handle<GameObject>> answers;
    if (cevapYanlisParent)
        for (GameObject* c : cevapYanlisParent->children()) answers.emplace_back(c);
    for (auto& h : answers) {
        if (GameObject* a = h.get()) playAnimation(a, "kargoItemOpenAnim");
        co_await engine::wait(0.1);
    }
    co_await engine::wait(3);
    // A lost word leaves the list as well, so it is not asked again; dogruSayisi stays as it was.
    std::erase(soruList, current);
    removeChildren(ItemParent.get());
    removeChildren(cevapYanlisParent.get());
    co_await engine::wait(0.4);
    afterWord();
}

// The one way on from a finished or a lost word. Both have already erased it from soruList, so an
// empty list means that all words have been played. Otherwise the hearts are given back, as they
// count for a single word.
void kargoController::afterWord() {
    if (soruList.empty()) {
        endGame();
        return;
    }
    showHearts();
    wrongCount = 0;
    startCoroutine(soruAdd());
}

void kargoController::sesTekrar() {
    if (!as_ || !current) return;
    as_->setClip(current->soruSesi);
    as_->play();
}

void kargoController::beforePause() {
    // A second pause (the program losing the focus with the menu open) must not forget what
    // the first one switched off.
    if (isPuause) return;
    pausedBoxes_.clear();
    for (auto& h : objList) {
        auto* b = buttonOf(h.get());
        // Only crates that could be tapped are noted, so those already placed stay off after the
        // resume.
        if (b && b->enabled()) {
            b->setEnabled(false);
            pausedBoxes_.push_back(h);
        }
    }
}

void kargoController::beforeResume() {
    // Relies on isPuause still being set when this runs; without a pause, or after the game has
    // ended, no crate is switched on.
    if (oyunBitti || !isPuause) return;
    for (auto& h : pausedBoxes_)
        if (auto* b = buttonOf(h.get())) b->setEnabled(true);
    pausedBoxes_.clear();
}

}  // namespace game::cargo
