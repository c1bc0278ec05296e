// The "HSS01" scene: the shared activity frame over a sky, the question card with its picture,
// the big microphone button with its pulsing ring, the heard text, the pass button, the replay
// button's place, the countdown, the explanation panel and the voice answer tutorial.
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/ui/bind.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/activities/voice_answer/controller.h"
#include "game/activities/voice_answer/speech_button.h"
#include "game/activity/effects.h"
#include "game/activity/scene_pieces.h"
#include "game/activity/sounds.h"
#include "game/activity/tutorials.h"
#include "game/catalogue/selection_state.h"
#include "game/decor/decor.h"
#include "game/kit/art.h"
#include "game/kit/palette.h"
#include "game/kit/widgets.h"

namespace game::voice_answer {

using engine::AnimationClip;
using engine::Animator;
using engine::Color;
using engine::Ease;
using engine::GameObject;
using engine::Image;
using engine::Scene;
using engine::Vec2;

namespace {

// In canvas reference units (1080 to the view height; a 4:3 screen is 1440 wide).
constexpr float kCard = 440;
static_assert(kPictureSide == kCard - 90, "the picture keeps its margin in the card");
constexpr Vec2 kCardAt{-320, 40};
constexpr float kMic = 280;
constexpr Vec2 kMicAt{330, 70};

Image& disc(Scene& scene, const char* name, GameObject* parent, float side, Color fill,
            Color outline, float outlineWidth) {
    auto& obj = engine::createUiObject(scene, name, parent, {side, side});
    auto& img = obj.addComponent<Image>();
    img.shape = Image::Shape::Ellipse;
    img.panel.fill = fill;
    img.panel.outline = outline;
    img.panel.outlineWidth = outlineWidth;
    img.raycastTarget = false;
    return img;
}

// The voice button: child 0 "speechButton" takes the press (its own disc is the hit area) and
// draws the ring "effect" behind the red face with the microphone.
GameObject& buildVoiceButton(Scene& scene, GameObject* parent, SpeechButton*& control) {
    auto& voice = engine::createUiObject(scene, "voiceButton", parent, {kMic, kMic});
    voice.transform().localPosition = {kMicAt.x, kMicAt.y, 0};
    auto& hit = engine::createUiObject(scene, "speechButton", &voice, {kMic, kMic});
    auto& hitImg = hit.addComponent<Image>();
    hitImg.shape = Image::Shape::Ellipse;
    hitImg.panel.fill = Color(1, 1, 1, 0);
    control = &hit.addComponent<SpeechButton>();

    auto& ring = disc(scene, "effect", &hit, kMic, Color(1, 0.35f, 0.37f, 0.28f),
                      Color(look::kError.r, look::kError.g, look::kError.b, 0.75f), 14);
    (void)ring;
    auto& lip = disc(scene, "dudak", &hit, kMic - 30, look::kErrorLip, look::kInk, 6);
    lip.gameObject().transform().localPosition = {0, -10, 0};
    auto& face = disc(scene, "yuz", &hit, kMic - 30, look::kError, look::kInk, 6);
    face.gameObject().transform().localPosition = {0, 4, 0};
    auto& mic = engine::createUiObject(scene, "mikrofon", &face.gameObject(), {150, 150});
    auto& micImg = mic.addComponent<Image>();
    micImg.setSprite(emoji(scene, "studio-microphone", Icon::Tap, 192));
    micImg.preserveAspect = true;
    micImg.raycastTarget = false;

    auto& caption =
        makeLabel(scene, "basiliTut", &voice, {420, 60}, "Basılı tut ve söyle", 38, look::kInk);
    caption.gameObject().transform().localPosition = {0, -kMic / 2 - 44, 0};
    caption.raycastTarget = false;
    return voice;
}

// While the cloud service listens: three dots on a turning wheel where the voice button was.
GameObject& buildLoading(Scene& scene, GameObject* parent) {
    auto& wait = engine::createUiObject(scene, "loadingButtonAnim", parent, {kMic, kMic});
    wait.transform().localPosition = {kMicAt.x, kMicAt.y, 0};
    disc(scene, "zemin", &wait, kMic - 30, look::kPanel, look::kInk, 6);
    auto& wheel = engine::createUiObject(scene, "tekerlek", &wait, {kMic - 80, kMic - 80});
    wheel.addComponent<decor::RotateAnim>().speed = -240;
    const Color dots[3] = {look::kPrimary, look::kStar, look::kSuccess};
    for (int i = 0; i < 3; ++i) {
        const float a = static_cast<float>(i) * 2.0944f;
        auto& d = disc(scene, "nokta", &wheel, 54, dots[i], look::kInk, 4);
        d.gameObject().transform().localPosition = {70 * std::cos(a), 70 * std::sin(a), 0};
    }
    auto& ear = engine::createUiObject(scene, "kulak", &wait, {90, 90});
    auto& earImg = ear.addComponent<Image>();
    earImg.setSprite(emoji(scene, "ear-default", Icon::Info, 128));
    earImg.preserveAspect = true;
    earImg.raycastTarget = false;
    wait.hide();
    return wait;
}

// The replay button: a round green button with a speaker, made when a first wrong answer comes.
GameObject& buildReplay(Scene& scene) {
    auto& b = makeButton(scene, "sesTekrar", nullptr, {130, 130}, look::kSuccess, look::kSuccessLip,
                         emoji(scene, "speaker-high-volume", Icon::MusicOn, 128));
    addTapSound(b);
    return b.gameObject();
}

}  // namespace

void buildScene(Scene& scene, const ActivityKind& kind) {
    ActivityScene parts = buildActivityScene(scene, Backdrop::Sky);

    auto& ctrlObj = scene.createObject("sescontroller");
    auto& ctrl = ctrlObj.addComponent<sescontroller>(kind);
    buildControllerSounds(scene, parts, ctrl, ctrlObj);
    buildPlayPanel(scene, parts, ctrl, DBMenager::csmsName.value_or("Sesli Cevap"));
    GameObject& table = buildGamePanel(scene, parts, ctrl);
    // The pulse of the play-button confetti in this activity is the template's own.
    ctrl.maxTime = 30;

    // The question card: a cream card with the picture, the judged answer under it.
    auto& card = makePanel(scene, "soru", &table, {kCard, kCard}, 48);
    card.transform().localPosition = {kCardAt.x, kCardAt.y, 0};
    if (auto* img = card.getComponent<Image>()) img->raycastTarget = false;
    auto& picture = engine::createUiObject(scene, "soruImage", &card, {kPictureSide, kPictureSide});
    auto& pictureImg = picture.addComponent<Image>();
    pictureImg.preserveAspect = true;
    pictureImg.raycastTarget = false;
    ctrl.soruImage = &pictureImg;
    ctrl.soru = &card;

    auto& answer = makeLabel(scene, "cevaptext", &table, {620, 90}, " ", 62);
    answer.gameObject().transform().localPosition = {kCardAt.x, kCardAt.y - kCard / 2 - 70, 0};
    answer.minSize = 30;
    answer.raycastTarget = false;
    ctrl.cevaptext = &answer;

    // Where the replay button goes: the card's top right corner.
    auto& replayAt = engine::createUiObject(scene, "sesTekrarPoint", &table, {10, 10});
    replayAt.transform().localPosition = {kCardAt.x + kCard / 2 - 10, kCardAt.y + kCard / 2 - 10,
                                          0};
    ctrl.sesTekrarPoint = &replayAt;
    ctrl.sesTekrarButton = [](Scene& s) -> GameObject& { return buildReplay(s); };
    ctrl.addFX = sparkleTemplate();
    ctrl.addSFX = sfx("pop");

    // The microphone and what was heard.
    SpeechButton* control = nullptr;
    GameObject& voice = buildVoiceButton(scene, &table, control);
    ctrl.voiceButton = &voice;
    ctrl.seppechbutton = control;
    ctrl.loadingButtonAnim = &buildLoading(scene, &table);
    auto& bubble = makePanel(scene, "duyulan", &table, {620, 100}, 40);
    bubble.transform().localPosition = {kMicAt.x, kMicAt.y - kMic / 2 - 150, 0};
    if (auto* img = bubble.getComponent<Image>()) img->raycastTarget = false;
    auto& heard = makeLabel(scene, "speechText", &bubble, {580, 84}, "", 46);
    heard.minSize = 24;
    heard.raycastTarget = false;
    ctrl.speechText = &heard;
    bubble.hide();

    auto& pass = makeButton(scene, "pasButton", &table, {250, 110}, look::kAccent, look::kAccentLip,
                            emoji(scene, "next-track-button", Icon::Play, 96), "Geç");
    pass.gameObject().transform().localPosition = {kMicAt.x, kMicAt.y - kMic / 2 - 290, 0};
    engine::bindClick(pass, ctrl, [](sescontroller& c) { c.pasGec(); });
    ctrl.pasButton = &pass;

    auto& bridgeObj = scene.createObject("SpeechBridge", &ctrlObj);
    auto& bridge = bridgeObj.addComponent<SpeechBridge>();
    bridge.controller = &ctrlObj;
    bridge.loading = ctrl.loadingButtonAnim;
    control->sample = &bridge;
    control->effect = voice.child(0)->child(0);
    control->controller = &ctrl;

    auto& soundsObj = scene.createObject("sesler", &ctrlObj);
    auto& as = scene.createObject("as_", &soundsObj).addComponent<engine::AudioSource>();
    ctrl.as_ = &as;
    ctrl.yes = sfx("right");
    ctrl.no = sfx("wrong");
    auto& fxAS = scene.createObject("sfx", &soundsObj).addComponent<engine::AudioSource>();
    ctrl.sfx = &fxAS;
    auto& wordAS = scene.createObject("yonergeAS", &soundsObj).addComponent<engine::AudioSource>();
    wordAS.setRole(engine::AudioRole::Voice);
    ctrl.yonergeAS = &wordAS;

    buildTimeBar(scene, parts, ctrl);
    buildPauseButton(scene, parts, ctrl);
    buildSideMenu(scene, parts, ctrl);
    buildScoreboard(scene, parts, ctrl);

    auto& tutorialObj = scene.createObject("sesKomuTutorial");
    auto& tutorial = tutorialObj.addComponent<sesKomuTutorial>(kind);
    GameObject& hint = buildTapHint(scene, parts.tutorial, {kMicAt.x, kMicAt.y});
    buildTutorialPanel(scene, parts, tutorial, {{2, &hint}});
    // The explanation panel holds the game while it is open; built after the tutorial, so it is
    // drawn over the tutorial's line and its pointing hand.
    InfoPanelParts info = buildInfoPanelParts(
        scene, parts,
        "Resme bak, mikrofon düğmesine basılı tut ve resmin İngilizcesini söyle; söyleyince "
        "bırak. Her soru için 30 saniyen var. Yanlış olursa hoparlöre basıp kelimeyi dinle, "
        "yeniden dene ya da Geç ile sıradakine geç.");
    auto onInfo = [](sescontroller& c, GameObject& item) { c.aciklama(item); };
    engine::bindClick(*info.open, ctrl, info.open->gameObject(), onInfo);
    engine::bindClick(*info.close, ctrl, info.close->gameObject(), onInfo);
    ctrl.aciklamaPanel = info.panel;
}

}  // namespace game::voice_answer
