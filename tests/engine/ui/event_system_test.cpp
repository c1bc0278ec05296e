/*
 * Sends injected pointer input through the event system and checks who hears about it. A press
 * goes to the front-most element under the pointer or to an ancestor that handles it. That taker
 * keeps the drag and the release wherever the pointer goes, unless it is hidden, and gets a click
 * only if the release is over it. World objects found by hit testers are pressed and clicked the
 * same way, behind the UI. Recorders write what they hear into a shared log in order of arrival,
 * so whole sequences can be compared.
 */
#include "engine/ui/event_system.h"

#include "tests/engine/ui/ui_fixture.h"

using namespace engine;
using uitest::Recorder;

namespace {

class EventSystemTest : public uitest::UiTest {};

TEST_F(EventSystemTest, HitTestTakesTheFrontMostElementAndSkipsWhatCannotTakeIt) {
    // Two overlapping cards in one canvas (the later sibling is drawn on top), and a second
    // canvas drawn above the first although it was created before it in tree order.
    Canvas& top = createCanvas(*scene, "TopCanvas", 5);
    top.gameObject().setSiblingIndex(0);
    GameObject& back = element("back", 0, 0, {400, 400});
    GameObject& front = element("front", 50, 0, {200, 200});
    GameObject& overlay = createUiObject(*scene, "overlay", &top.gameObject(), {100, 100});
    RectTransform::of(overlay).setAnchoredPosition({300, 0});
    overlay.addComponent<Image>();
    for (GameObject* g : {&back, &front, &overlay}) g->addComponent<Button>();
    frame();

    // The cases build on one another: each change stays in force for the later ones, so the
    // overlay remains hidden after its case and the order cannot be shuffled.
    struct Case {
        const char* what;
        std::function<void()> change;
        Vec2 at;
        const char* expect;  // null: nothing takes it
    } cases[] = {
        {"later sibling on top", [] {}, px(50, 0), "front"},
        {"only the back card here", [] {}, px(-150, 0), "back"},
        {"higher canvas first", [&] { overlay.transform().localPosition.x = 50; }, px(50, 0),
         "overlay"},
        {"hidden element skipped", [&] { overlay.hide(); }, px(50, 0), "front"},
        {"raycastTarget off skipped", [&] { front.getComponent<Image>()->raycastTarget = false; },
         px(50, 0), "back"},
        {"non-interactable passes through",
         [&] {
             // Undoes the previous case first, so that only the interactable flag can make front
             // let the press through.
             front.getComponent<Image>()->raycastTarget = true;
             front.getComponent<Button>()->setInteractable(false);
         },
         px(50, 0), "back"},
        {"outside everything", [] {}, px(800, 400), nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        GameObject* hit = events().hitTest(c.at);
        if (c.expect) {
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(hit->name, c.expect);
        } else {
            EXPECT_EQ(hit, nullptr);
        }
    }
}

TEST_F(EventSystemTest, PlainPanelSwallowsThePressAndCountsAsOverUi) {
    GameObject& button = element("button", 0, 0);
    int clicks = 0;
    button.addComponent<Button>().onClick.add([&] { ++clicks; });
    GameObject& panel = element("panel", 0, 0, {600, 600});  // drawn over the button, no handler
    press(px(0, 0));
    EXPECT_TRUE(events().isPointerOverUI(0));
    EXPECT_TRUE(events().isPointerOverUI());
    release(px(0, 0));
    // The panel has no handler, but the press stops at it and does not fall through to the button
    // behind. A non-interactable button, by contrast, lets it pass in the test above.
    EXPECT_EQ(clicks, 0);
    panel.hide();
    tap(px(0, 0));
    EXPECT_EQ(clicks, 1);
    press(px(900, 500));
    EXPECT_FALSE(events().isPointerOverUI(0));
}

TEST_F(EventSystemTest, TapClicksOnceAndOnlyWhenReleasedOverThePressedElement) {
    GameObject& a = element("A", -200, 0);
    GameObject& b = element("B", 200, 0);
    a.addComponent<Recorder>(&log);
    b.addComponent<Recorder>(&log);

    tap(px(-200, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"down:A", "up:A", "click:A"}));

    log.clear();
    press(px(-200, 0));
    move(px(200, 0));
    release(px(200, 0));
    // B hears nothing; A gets its drag and its release but no click.
    EXPECT_EQ(log, (std::vector<std::string>{"down:A", "begin:A", "drag:A", "up:A", "end:A"}));

    log.clear();
    press(px(-200, 0));
    move(px(200, 0));
    move(px(-190, 0));
    release(px(-190, 0));
    // click:A is last, after the release and the end of the drag, so a click handler can count on
    // the drag being over.
    EXPECT_EQ(log.back(), "click:A");  // back over A before the release: a normal button taps

    log.clear();  // a press and release arriving in one frame is still one tap
    frame([&] {
        Input::injectPointer(0, TouchPhase::Began, px(200, 0));
        Input::injectPointer(0, TouchPhase::Ended, px(200, 0));
    });
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"down:B", "up:B", "click:B"}));

    log.clear();  // dispatching twice in one frame must not press twice
    // process() is called here by hand and again by the frame itself, with only one press
    // injected.
    frame([&] {
        Input::injectPointer(0, TouchPhase::Began, px(200, 0));
        events().process();
    });
    release(px(200, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"down:B", "up:B", "click:B"}));
}

TEST_F(EventSystemTest, DragGoesToThePressTakerAfterTheThresholdEvenOutsideIt) {
    GameObject& card = element("card", 0, 0);
    GameObject& label = element("label", 0, 0, {50, 50}, &card);  // hit first, card takes it
    Recorder& rec = card.addComponent<Recorder>(&log);
    element("other", 400, 0).addComponent<Recorder>(&log);
    (void)label;

    press(px(0, 0));
    // Two short of the threshold, so the card has heard only the press.
    move(px(EventSystem::kDragThresholdPx - 2, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"down:card"}));
    EXPECT_FALSE(events().isDragging(0));
    // Crossing the threshold sends begin and the first drag in the same move. The next delta is
    // counted from here: 400 - 30 = 370.
    move(px(30, 0));
    EXPECT_TRUE(events().isDragging(0));
    move(px(400, 0));  // over "other"
    EXPECT_EQ(rec.lastDelta, Vec2(370, 0));
    EXPECT_NEAR(rec.lastWorld.x, 400 * 10.0f / 1080, 1e-4);  // world units: 10 per 1080 px
    EXPECT_EQ(rec.lastWorld.z, 0);
    release(px(400, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"down:card", "begin:card", "drag:card", "drag:card",
                                             "up:card", "end:card"}));
    EXPECT_EQ(events().selectedObject(), &card);
    EXPECT_EQ(events().pressedObject(0), nullptr);
}

TEST_F(EventSystemTest, HiddenTakerHearsNothingMoreAndCanceledTouchDoesNotClick) {
    GameObject& a = element("A", 0, 0);
    a.addComponent<Recorder>(&log);
    press(px(0, 0));
    // Hiding the taker in mid-press ends the sequence: neither the move nor the release reaches
    // it, and no up is sent in its place.
    a.hide();
    move(px(50, 0));
    release(px(50, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"down:A"}));

    a.show();
    log.clear();
    press(px(0, 0));
    // A cancel closes the press with an up, so the element can reset itself, but does not count as
    // a tap.
    frame([&] { Input::injectPointer(0, TouchPhase::Canceled, px(0, 0)); });
    EXPECT_EQ(log, (std::vector<std::string>{"down:A", "up:A"}));
}

TEST_F(EventSystemTest, ListenersAddedAndRemovedAtRunTimeIncludingInsideTheirOwnCall) {
    Button& button = element("ok", 0, 0).addComponent<Button>();
    std::vector<std::string> calls;
    // Declared before the listener is added, because the lambda captures it by reference and reads
    // its own id only when it runs.
    Listeners<>::Id once = 0;
    once = button.onClick.add([&] {
        calls.push_back("once");
        EXPECT_TRUE(button.onClick.remove(once));
        button.onClick.add([&] { calls.push_back("added"); });  // runs from the next tap
    });
    Listeners<>::Id always = button.onClick.add([&] { calls.push_back("always"); });

    tap(px(0, 0));
    // The first tap calls the listeners present when it began: always still runs although once
    // removed itself before it, and added waits. On the second tap added comes last, as the newest
    // listener.
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "always"}));
    calls.clear();
    tap(px(0, 0));
    EXPECT_EQ(calls, (std::vector<std::string>{"always", "added"}));
    EXPECT_TRUE(button.onClick.remove(always));
    EXPECT_FALSE(button.onClick.remove(always));
    calls.clear();
    tap(px(0, 0));
    EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
    button.onClick.removeAll();
    calls.clear();
    tap(px(0, 0));
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventSystemTest, NonInteractableOrSwitchedOffButtonFiresNothing) {
    GameObject& g = element("b", 0, 0);
    Button& b = g.addComponent<Button>();
    int clicks = 0;
    b.onClick.add([&] { ++clicks; });
    b.setInteractable(false);
    tap(px(0, 0));
    b.setInteractable(true);
    b.setEnabled(false);  // the tap handler switched off
    tap(px(0, 0));
    EXPECT_EQ(clicks, 0);
    b.setEnabled(true);
    press(px(0, 0));
    b.setInteractable(false);  // dropped mid-press: no tap on release
    release(px(0, 0));
    EXPECT_EQ(clicks, 0);
    b.setInteractable(true);
    tap(px(0, 0));
    // The last tap shows that the earlier refusals leave nothing behind once the button is
    // interactable again.
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, WorldHitTestersTakeTapsBehindTheUi) {
    GameObject& prop = scene->createObject("prop");
    prop.addComponent<Recorder>(&log);
    // A world object one unit around the origin.
    events().addHitTester(
        [&](Vec2 w) { return std::abs(w.x) < 1 && std::abs(w.y) < 1 ? &prop : nullptr; });
    tap(px(0, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"down:prop", "up:prop", "click:prop"}));
    // The prop took the tap, yet the pointer does not count as over the UI, since a hit tester and
    // not an element found it.
    EXPECT_FALSE(events().isPointerOverUI());

    log.clear();
    element("cover", 0, 0).addComponent<Recorder>(&log);
    tap(px(0, 0));
    // Both the cover and the prop could take a tap at this spot; the UI element wins.
    EXPECT_EQ(log.front(), "down:cover");
}

TEST_F(EventSystemTest, ButtonShowsPressedAndDisabledLooks) {
    GameObject& g = element("b", 0, 0, {300, 120});
    Image& img = *g.getComponent<Image>();
    PanelStyle st;
    st.lipHeight = 8;
    img.setPanel(st);
    GameObject& label = element("label", 0, 4, {200, 80}, &g);
    Button& b = g.addComponent<Button>();
    press(px(0, 0));
    EXPECT_TRUE(b.isPressed());
    EXPECT_TRUE(img.pressedLook);
    // The label moves by the lip's height, 4 - 8 = -4, and returns to 4 on release.
    EXPECT_EQ(label.transform().localPosition.y, -4);  // rode down with the face
    release(px(0, 0));
    EXPECT_FALSE(img.pressedLook);
    EXPECT_EQ(label.transform().localPosition.y, 4);
    b.setInteractable(false);
    EXPECT_EQ(img.stateTint, b.disabledColor);
}

}  // namespace
