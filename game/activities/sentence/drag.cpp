#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/rect_transform.h"
#include "game/activities/sentence/controller.h"

namespace game::sentence {

using engine::GameObject;

namespace {
constexpr engine::Vec2 kTrayCard{220, 120};
}

void heceCumleDrag::awake() {
    engine::Scene& s = scene();
    konum = s.find("konum");
    canvas = s.find("Canvas");
    itemParent = s.find("ItemParent");
    control = s.find("heceCumleController");
    // In the effects layer the card is drawn over the tray and the row, yet under every panel.
    front = s.find("efektKatmani");
    if (!front) front = canvas;
    engine::Input::setMultiTouchEnabled(false);
}

heceCumleController* heceCumleDrag::controller() const {
    return control ? control->getComponent<heceCumleController>() : nullptr;
}

void heceCumleDrag::setLive(bool on) {
    if (auto* shape = gameObject().getComponent<engine::Collider>()) shape->setEnabled(on);
    setEnabled(on);
}

bool heceCumleDrag::canDrag() const {
    const heceCumleController* c = controller();
    if (c && c->oyunBitti) return false;
    // A card of a wrong sentence waits on the row for its turn to be sent back.
    return !konum || gameObject().parent() != konum.get();
}

void heceCumleDrag::onLift() {
    const engine::Vec3 p = transform().localPosition;
    ba = {p.x, p.y};
    ansright = 0;
    if (itemParent)
        if (auto* grid = itemParent->getComponent<engine::GridLayout>()) grid->setEnabled(false);
    if (konum)
        if (auto* r = konum->getComponent<kelimeKonumController>(); r && r->efektAS && r->tap)
            r->efektAS->playOneShot(r->tap);
}

void heceCumleDrag::judge(engine::Collider& other) {
    GameObject& obj = other.gameObject();
    if (obj.layer != gameObject().layer) {
        if (auto* world = engine::PhysicsWorld::find(scene()))
            if (auto* mine = gameObject().getComponent<engine::Collider>())
                world->ignoreCollision(*mine, other);
        return;
    }
    if (obj.name == "konum") {
        ansright = 1;
        col = &other;
    } else {
        ansright = -1;
    }
}

void heceCumleDrag::onTriggerExit(engine::Collider&) {
    ansright = 0;
}

void heceCumleDrag::onRelease() {
    kelimeKonumController* r = konum ? konum->getComponent<kelimeKonumController>() : nullptr;
    // While a wrong sentence's cards are still leaving the row, it takes no new word; after
    // the end (the time ran out mid-drag) nothing more is counted.
    const heceCumleController* c = controller();
    if (ansright == 1 && r && !r->sendingBack() && !(c && c->oyunBitti)) {
        r->_konumList.push_back(ba);
        std::string word;
        if (GameObject* label = gameObject().child(0))
            if (auto* text = label->getComponent<engine::Text>()) word = text->text();
        r->cevapVer(word);
        if (r->efektAS && r->pop) r->efektAS->playOneShot(r->pop);
        transform().setPosition(konum->transform().position());
        setLive(false);
        // The row's grid lines the words up in the order they were dropped.
        gameObject().setParent(konum.get(), true);
        gameObject().setSiblingIndex(static_cast<int>(konum->childCount()) - 1);
        ansright = 0;
        return;
    }
    // Anywhere else the card is simply back where its drag began: no sound, nothing counted.
    if (itemParent) gameObject().setParent(itemParent.get(), true);
    transform().localPosition = {ba.x, ba.y, 0};
    ansright = 0;
}

void heceCumleDrag::update() {
    if (shouldLerp) engine::RectTransform::of(gameObject()).setSize(kTrayCard);
    DragGlide::update();
}

}  // namespace game::sentence
