/*
 * Builds a self-contained scene that exercises text, buttons, a slider, a grid, dragging and timed
 * waits, and shows the outcome of each action in a label. The build function creates every object
 * and links them: click handlers call one FixtureController, which writes the counter, slider and
 * freeze texts, while DragCard reports its drops by itself. Components reach each other through
 * handles tested before each use. Freezing changes the engine's global time scale, which also
 * holds the controller's coroutine.
 */
#include "app/qa/qa_fixture.h"

#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace qa {

using namespace engine;

namespace {

const Color kInk = Color::hex(0x2B2D42);
const Color kPanel = Color::hex(0xFFF8E7);

// Returns the Text component, not its object, so callers go through gameObject() to place it; the
// position is not set here.
Text& label(Scene& s, const std::string& name, GameObject* parent, Vec2 size,
            const std::string& text, float fontSize = 44) {
    auto& o = createUiObject(s, name, parent, size);
    auto& t = o.addComponent<Text>();
    t.style.size = fontSize;
    t.style.color = kInk;
    t.setText(text);
    return t;
}

// The face image and the Button sit on one object, with the caption as a child named after it:
// "addButton" gets "addButtonLabel". The click handler is left to the caller.
Button& button(Scene& s, const std::string& name, GameObject* parent, Vec2 pos, Vec2 size,
               const std::string& caption, Color face, Color lip) {
    auto& o = createUiObject(s, name, parent, size);
    o.transform().localPosition = {pos.x, pos.y, 0};
    auto& img = o.addComponent<Image>();
    PanelStyle st;
    st.fill = face;
    st.radius = 28;
    st.lipHeight = 10;
    st.lip = lip;
    st.outlineWidth = 0;
    st.shadow = Color(0, 0, 0, 0.18f);
    img.setPanel(st);
    auto& b = o.addComponent<Button>();
    auto& t = label(s, name + "Label", &o, size, caption, 40);
    t.style.color = Color::white();
    // The caption is as large as the button, so it is taken out of pointer hits to leave them to
    // the face behind it.
    t.raycastTarget = false;
    return b;
}

// Follows the pointer while dragged and tells whether it was dropped on the drop zone.
class DragCard : public Behaviour {
  public:
    // Both are set by build. Without a zone each drop counts as a miss; without a status label the
    // card still moves but reports nothing.
    Handle<GameObject> dropZone;
    Handle<Text> status;
    bool wantsPointer() const override { return true; }
    // Taken afresh at the start of each drag, so after a successful drop the card's home is the
    // place where it was left, not where it was built.
    void onBeginDrag(const PointerEvent&) override { home_ = transform().localPosition; }
    void onDrag(const PointerEvent& e) override {
        Vec3 p = e.worldPosition;
        // The card's own position goes to the pointer, with no offset kept from where it was
        // grabbed. Its depth stays unchanged.
        transform().setPosition({p.x, p.y, transform().position().z});
    }
    void onEndDrag(const PointerEvent& e) override {
        auto* zone = dropZone.get();
        auto* rt = zone ? zone->getComponent<RectTransform>() : nullptr;
        // The pointer decides, not the card's outline: a card half over the zone still goes back
        // if the pointer is outside. A missing zone, or one without a RectTransform, counts as
        // outside.
        bool inside = rt && rt->contains(e.worldPosition.xy());
        if (!inside) transform().localPosition = home_;
        if (auto* t = status.get()) t->setText(inside ? "bırakıldı" : "geri döndü");
    }

  private:
    Vec3 home_;
};

// The counter, the freeze switch and the timed sequence.
class FixtureController : public Behaviour {
  public:
    Handle<Text> counterText, sequenceText, timeScaleText;
    Handle<Slider> slider;
    int count = 0;

    // The count has no upper limit, though the slider's range ends at 10: the eleventh press shows
    // 11 in the text and hands 11 to the slider.
    void add() {
        ++count;
        if (auto* t = counterText.get()) t->setText(std::to_string(count));
        if (auto* s = slider.get()) s->setValue(float(count));
    }
    // Clears the count alone; the timed sequence and a freeze carry on as they were.
    void reset() {
        count = 0;
        if (auto* t = counterText.get()) t->setText("0");
        if (auto* s = slider.get()) s->setValue(0);
    }
    void toggleFreeze() {
        // Any scale other than 0 freezes, and 0 goes back to 1, so a different running speed would
        // not be restored. The label reads the scale again afterwards and so shows the new state.
        Time::setTimeScale(Time::timeScale() == 0 ? 1.0f : 0.0f);
        if (auto* t = timeScaleText.get())
            t->setText(Time::timeScale() == 0 ? "donduruldu" : "akıyor");
    }
    void start() override { startCoroutine(sequence()); }

  private:
    // The array lives in the coroutine's frame, so it survives the waits.
    Task sequence() {
        // Game-time waits: a freeze holds the sequence where it is.
        const char* steps[] = {"bir", "iki", "üç", "bitti"};
        for (const char* s : steps) {
            // Waiting comes first, so the words appear after about 1, 2, 3 and 4 game seconds. The
            // label is looked up again after each wait, as it may have gone in the meantime.
            co_await wait(1.0);
            if (auto* t = sequenceText.get()) t->setText(s);
        }
    }
};

void build(Scene& s) {
    // The time scale is global and outlives a scene. Left at 0 by an earlier freeze, it would hold
    // the sequence from the start and contradict the "akıyor" label made below.
    Time::setTimeScale(1);
    auto& cam = s.createObject("Main Camera");
    cam.transform().localPosition = {0, 0, -10};
    cam.addComponent<Camera>();

    auto& canvasObj = s.createObject("Canvas");
    canvasObj.tag = "Canvas";
    canvasObj.addComponent<Canvas>();
    auto& bg = createUiObject(s, "background", &canvasObj);
    RectTransform::of(bg).setOffsets({0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto& bgImg = bg.addComponent<Image>();
    bgImg.shape = Image::Shape::Gradient;
    bgImg.gradientFrom = Color::hex(0x7CC8FF);
    bgImg.gradientTo = Color::hex(0xE3F5FF);
    bgImg.panel.radius = 0;
    bgImg.raycastTarget = false;

    auto& panel = createUiObject(s, "panel", &canvasObj, {1500, 900});
    auto& panelImg = panel.addComponent<Image>();
    PanelStyle ps;
    ps.fill = kPanel;
    ps.radius = 40;
    ps.outlineWidth = 5;
    ps.outline = kInk;
    ps.shadow = Color(0, 0, 0, 0.2f);
    panelImg.setPanel(ps);
    panelImg.raycastTarget = false;

    // Holds both cases of the special Turkish letters, with dotless and dotted i as separate
    // pairs, so a glyph missing from the font shows up here.
    auto& title = label(s, "title", &panel, {1400, 90}, "Kelime QA: çÇ ğĞ ıI iİ öÖ şŞ üÜ", 56);
    title.gameObject().transform().localPosition = {0, 380, 0};
    // Uses both ways of writing a colour tag, by name and by hex value.
    auto& rich = label(s, "richText", &panel, {1400, 60},
                       "<color=green>doğru</color> ve <color=#FF5A5F>yanlış</color> renkler", 40);
    rich.gameObject().transform().localPosition = {0, 300, 0};

    auto& ctrlObj = s.createObject("fixtureController");
    // The click handlers below capture this reference, so the controller must stay alive, and at
    // the same address, for as long as the buttons can be pressed.
    auto& ctrl = ctrlObj.addComponent<FixtureController>();

    auto& counter = label(s, "counter", &panel, {200, 90}, "0", 72);
    counter.gameObject().transform().localPosition = {-500, 180, 0};
    ctrl.counterText = &counter;
    auto& add = button(s, "addButton", &panel, {-240, 180}, {260, 110}, "Ekle",
                       Color::hex(0x3CCB6B), Color::hex(0x1E9E4A));
    add.onClick.add([&ctrl] { ctrl.add(); });
    auto& reset = button(s, "resetButton", &panel, {60, 180}, {260, 110}, "Sıfırla",
                         Color::hex(0xFF8A3D), Color::hex(0xC85A17));
    reset.onClick.add([&ctrl] { ctrl.reset(); });
    auto& freeze = button(s, "freezeButton", &panel, {400, 180}, {300, 110}, "Dondur",
                          Color::hex(0x8B5CF6), Color::hex(0x5B34C6));
    freeze.onClick.add([&ctrl] { ctrl.toggleFreeze(); });
    auto& disabled = button(s, "disabledButton", &panel, {620, 40}, {180, 90}, "Kapalı",
                            Color::hex(0xFF8A3D), Color::hex(0xC85A17));
    disabled.setInteractable(false);
    // The handler is real although the button is disabled, so a press that got through would show
    // as a higher count.
    disabled.onClick.add([&ctrl] { ctrl.add(); });

    auto& ts = label(s, "timeScaleText", &panel, {400, 60}, "akıyor", 36);
    ts.gameObject().transform().localPosition = {400, 90, 0};
    ctrl.timeScaleText = &ts;
    // Stays at "başla" until the controller's first wait is over.
    auto& seq = label(s, "sequenceText", &panel, {300, 60}, "başla", 40);
    seq.gameObject().transform().localPosition = {-500, 90, 0};
    ctrl.sequenceText = &seq;

    // Slider showing the counter out of 10.
    auto& sliderObj = createUiObject(s, "slider", &panel, {600, 40});
    sliderObj.transform().localPosition = {-200, 40, 0};
    auto& track = sliderObj.addComponent<Image>();
    PanelStyle tst;
    tst.fill = Color::hex(0xE8DCC0);
    tst.radius = 20;
    track.setPanel(tst);
    auto& fillArea = createUiObject(s, "fillArea", &sliderObj, {600, 40});
    RectTransform::of(fillArea).setOffsets({0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto& fill = createUiObject(s, "fill", &fillArea, {600, 40});
    auto& fillImg = fill.addComponent<Image>();
    PanelStyle fst;
    fst.fill = Color::white();
    fst.radius = 20;
    fillImg.setPanel(fst);
    auto& slider = sliderObj.addComponent<Slider>();
    slider.setFillImage(&fillImg);
    // Matches the counter's unit, so FixtureController passes the count unscaled: 3 presses give
    // the value 3 of 10.
    slider.setRange(0, 10);
    slider.fillGradient = Gradient{
        {0.0f, Color::hex(0xFF5A5F)}, {0.5f, Color::hex(0xFFD23F)}, {1.0f, Color::hex(0x3CCB6B)}};
    slider.setValue(0);
    ctrl.slider = &slider;

    // A grid of six cards, and a card to drag onto the drop zone.
    auto& grid = createUiObject(s, "grid", &panel, {620, 300});
    grid.transform().localPosition = {-330, -230, 0};
    auto& gl = grid.addComponent<GridLayout>();
    // Three columns take 3 x 180 + 2 x 20 = 580 of the grid's 620, and two rows take 2 x 130 + 20
    // = 280 of its 300. Larger cells or gaps would outgrow the grid.
    gl.cellSize = {180, 130};
    gl.spacing = {20, 20};
    gl.constraint = GridLayout::Constraint::FixedColumnCount;
    gl.constraintCount = 3;
    gl.childAlignment = GridLayout::Alignment::MiddleCenter;
    const char* words[] = {"elma", "kedi", "köpek", "kuş", "güneş", "ağaç"};
    // The bound must match the number of words. Cards are told apart by name, card0 to card5,
    // while their captions are all called "label".
    for (int i = 0; i < 6; ++i) {
        auto& card = createUiObject(s, std::string("card") + std::to_string(i), &grid, {180, 130});
        auto& ci = card.addComponent<Image>();
        PanelStyle cs;
        cs.fill = Color::white();
        cs.radius = 22;
        cs.outlineWidth = 4;
        cs.outline = kInk;
        ci.setPanel(cs);
        auto& b = card.addComponent<Button>();
        auto& t = label(s, "label", &card, {170, 120}, words[i], 38);
        t.raycastTarget = false;
        // All six cards raise the same counter as the add button, so pressing each once from zero
        // gives 6.
        b.onClick.add([&ctrl] { ctrl.add(); });
    }

    auto& zone = createUiObject(s, "dropZone", &panel, {300, 200});
    zone.transform().localPosition = {480, -230, 0};
    auto& zi = zone.addComponent<Image>();
    PanelStyle zs;
    zs.fill = Color::hex(0xE3F5FF);
    zs.radius = 26;
    zs.outlineWidth = 4;
    zs.outline = Color::hex(0x7CC8FF);
    zi.setPanel(zs);
    // The zone needs no pointer hits of its own: DragCard tests the drop point against its
    // rectangle.
    zi.raycastTarget = false;
    auto& dropText = label(s, "dropText", &zone, {280, 60}, "buraya bırak", 32);
    dropText.gameObject().transform().localPosition = {0, -60, 0};

    auto& card = createUiObject(s, "dragCard", &panel, {200, 140});
    // Level with the zone and 340 to its left, more than the width of either (200 and 300), so the
    // card starts outside it.
    card.transform().localPosition = {140, -230, 0};
    auto& cardImg = card.addComponent<Image>();
    PanelStyle dcs;
    dcs.fill = Color::hex(0xFFD23F);
    dcs.radius = 24;
    dcs.outlineWidth = 4;
    dcs.outline = kInk;
    dcs.shadow = Color(0, 0, 0, 0.2f);
    cardImg.setPanel(dcs);
    auto& cardLabel = label(s, "label", &card, {190, 130}, "sürükle", 36);
    cardLabel.raycastTarget = false;
    auto& drag = card.addComponent<DragCard>();
    drag.dropZone = &zone;
    // The zone's caption doubles as the result: it reads "buraya bırak" until the first drag ends.
    drag.status = &dropText;
}

}  // namespace

// Only stores the builder under its name; the objects are made when the scene is loaded. It has to
// run before main checks the --scene name, or "qaFixture" is refused as unknown.
void registerQaFixture() {
    SceneManager::registerScene("qaFixture", build);
}

}  // namespace qa
