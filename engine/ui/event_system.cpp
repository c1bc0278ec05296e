/*
 * Routes touches to UI objects and keeps canvases laid out. process() first fits the root canvases
 * to the camera view and lets their subtrees follow, then matches touches to stored pointers by
 * finger id and sends press, drag, release and click events. The object hit at the press stays the
 * target until the pointer ends. Hit tests walk the canvases front to back, then the registered
 * hit testers. They read canvases_ and view_, so both must be brought up to date first.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

bool takesPointer(const Component& c) {
    return !c.isDestroyed() && c.wantsPointer() && c.isActiveAndEnabled();
}

// Taker: an object takes the press. Swallow: nothing takes it, yet nothing behind may have it
// either. PassThrough: the search goes on behind.
enum class Chain { Taker, Swallow, PassThrough };

// The first object at or above `obj` with a component that takes pointers. A non-interactable
// button met first lets the press through to what is behind.
Chain findTaker(GameObject& obj, GameObject*& taker) {
    for (GameObject* g = &obj; g; g = g->parent()) {
        bool blockedButton = false;
        // A blocked button counts only after the whole object is checked, so another component
        // there that takes pointers wins. A button switched off with setEnabled(false) is not
        // blocked in this sense; the search climbs on.
        for (auto& c : g->components()) {
            if (takesPointer(*c)) {
                taker = g;
                return Chain::Taker;
            }
            if (auto* b = dynamic_cast<const Button*>(c.get());
                b && !b->isDestroyed() && b->enabled() && !b->interactable())
                blockedButton = true;
        }
        if (blockedButton) return Chain::PassThrough;
    }
    taker = nullptr;
    return Chain::Swallow;
}

// Reverse tree order: the last drawn is tested first. True once the press is decided.
bool hitSubtree(GameObject& obj, Vec2 world, GameObject*& taker) {
    if (!obj.activeSelf() || obj.isDestroyed()) return false;
    const auto& kids = obj.children();
    // Children are tested even where they stick out of this object's rect, since contains() below
    // concerns the object alone.
    for (size_t i = kids.size(); i-- > 0;)
        if (hitSubtree(*kids[i], world, taker)) return true;
    RectTransform* rt = RectTransform::find(obj);
    if (!rt) return false;
    bool target = false;
    for (Graphic* g : rt->graphics())
        if (g->raycastTarget && g->enabled() && !g->isDestroyed()) target = true;
    if (!target || !rt->contains(world)) return false;
    // True with a null taker means the picture stopped the press although nothing handles it.
    return findTaker(obj, taker) != Chain::PassThrough;
}

void followSubtree(GameObject& obj) {
    // Hidden subtrees follow their parents when they are shown again.
    if (!obj.activeSelf() || obj.isDestroyed()) return;
    if (RectTransform* rt = RectTransform::find(obj)) {
        rt->followParent();
        if (GridLayout* grid = rt->gridLayout()) grid->layoutIfNeeded();
    }
    const auto& kids = obj.children();
    for (size_t i = 0; i < kids.size(); ++i) followSubtree(*kids[i]);
}

}  // namespace

namespace {
// Sibling indices from the root down: compares in tree order.
std::vector<int> treePath(const GameObject& g) {
    // An object that is child 0 of root 2 gives {2, 0}, which compares greater than {1, 5}.
    std::vector<int> path;
    for (const GameObject* o = &g; o; o = o->parent()) path.push_back(o->siblingIndex());
    std::reverse(path.begin(), path.end());
    return path;
}
}  // namespace

void EventSystem::addCanvas(Canvas* c) {
    if (std::find(registered_.begin(), registered_.end(), c) == registered_.end())
        registered_.push_back(c);
}

void EventSystem::removeCanvas(Canvas* c) {
    std::erase(registered_, c);
}

void EventSystem::collectCanvases() {
    canvases_.clear();
    for (Canvas* c : registered_) {
        if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
        // Nested canvases belong to their outer canvas's tree order.
        GameObject* p = c->gameObject().parent();
        if (p && Canvas::of(*p)) continue;
        canvases_.push_back(c);
    }
    if (canvases_.size() < 2) return;
    // Front to back, so hitWorld can stop at the first hit. The layer outranks the order: layer 1
    // with order 0 comes before layer 0 with order 50.
    std::sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingLayer != b->sortingLayer) return a->sortingLayer > b->sortingLayer;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder > b->sortingOrder;
        return treePath(a->gameObject()) > treePath(b->gameObject());  // drawn later: in front
    });
}

void EventSystem::updateLayout() {
    collectCanvases();
    view_ = Camera::mainView(scene_);
    for (Canvas* c : canvases_) {
        c->fitToView(view_);
        followSubtree(c->gameObject());
    }
}

// Uses the view stored by the latest updateLayout or hitTest, not the camera's present state.
Vec2 EventSystem::screenToWorld(Vec2 px) const {
    return view_.screenToWorld(px).xy();
}

// overUI speaks of canvases only: it is true even when the press is swallowed and null returned,
// and stays false for an object found by a hit tester.
GameObject* EventSystem::hitWorld(Vec2 world, bool& overUI) {
    overUI = false;
    GameObject* taker = nullptr;
    for (Canvas* c : canvases_)
        if (hitSubtree(c->gameObject(), world, taker)) {
            overUI = true;
            return taker;
        }
    auto testers = testers_;  // a tester may remove itself
    for (auto& [id, fn] : testers) {
        GameObject* obj = fn ? fn(world) : nullptr;
        if (!obj || !obj->activeInHierarchy()) continue;
        if (findTaker(*obj, taker) != Chain::PassThrough) return taker;
    }
    return nullptr;
}

GameObject* EventSystem::hitTest(Vec2 screenPx, bool* overUI) {
    collectCanvases();
    view_ = Camera::mainView(scene_);
    bool over = false;
    GameObject* taker = hitWorld(screenToWorld(screenPx), over);
    if (overUI) *overUI = over;
    return taker;
}

PointerEvent EventSystem::makeEvent(const PointerState& p, Vec2 pos, Vec2 delta) const {
    PointerEvent e;
    e.pointerId = p.id;
    e.screenPosition = pos;
    e.delta = delta;
    e.worldPosition = Vec3(screenToWorld(pos));
    e.pressScreenPosition = p.pressPos;
    return e;
}

void EventSystem::deliver(GameObject& target, void (Component::*fn)(const PointerEvent&),
                          const PointerEvent& e) {
    if (target.isDestroyed() || !target.activeInHierarchy()) return;
    // Handlers may add components, which could upset a loop over the live list, so the takers are
    // gathered first.
    std::vector<Component*> takers;
    for (auto& c : target.components())
        if (takesPointer(*c)) takers.push_back(c.get());
    // A handler may destroy or switch off the others; those hear nothing more.
    for (Component* c : takers)
        if (takesPointer(*c)) (c->*fn)(e);
}

void EventSystem::process() {
    updateLayout();
    // Began phases last the whole frame: a second dispatch would press twice.
    if (processedFrame_ == Input::frameId() && processedFrame_ != 0) return;
    processedFrame_ = Input::frameId();
    for (auto& p : pointers_) p.seen = false;
    const std::vector<Touch> touches = Input::touches();  // handlers may feed Input
    for (const Touch& t : touches) {
        auto it = std::find_if(pointers_.begin(), pointers_.end(),
                               [&](const PointerState& p) { return p.id == t.fingerId; });
        if (t.phase == TouchPhase::Began) {
            if (it != pointers_.end()) {
                // A press without a release seen: finish the old one quietly.
                if (GameObject* old = it->taker.get()) {
                    PointerEvent e = makeEvent(*it, it->lastPos, {});
                    deliver(*old, &Component::onPointerUp, e);
                    if (it->dragging) deliver(*old, &Component::onEndDrag, e);
                }
                pointers_.erase(it);
            }
            PointerState p;
            p.id = t.fingerId;
            p.pressPos = p.lastPos = t.position;
            p.seen = true;
            GameObject* taker = hitWorld(screenToWorld(t.position), p.overUI);
            // Kept as a handle, so a target destroyed during the press reads back as null.
            p.taker = Handle<GameObject>(taker);
            // Stored before the handlers run, so isPointerOverUI and pressedObject already answer
            // for this finger inside onPointerDown.
            pointers_.push_back(p);
            if (taker) {
                // A press that finds no taker leaves the earlier selection in place.
                selected_ = Handle<GameObject>(taker);
                deliver(*taker, &Component::onPointerDown, makeEvent(p, t.position, {}));
            }
            continue;
        }
        if (it == pointers_.end()) continue;  // pressed before this scene's UI existed
        size_t idx = size_t(it - pointers_.begin());
        pointers_[idx].seen = true;
        Vec2 delta = t.position - pointers_[idx].lastPos;
        bool moved = delta.x != 0 || delta.y != 0;
        if (moved) {
            pointers_[idx].lastPos = t.position;
            if (GameObject* target = pointers_[idx].taker.get()) {
                PointerState& p = pointers_[idx];
                // Distance counts from the press point, not the last frame, so slow moves add up:
                // three steps of 4 px in a line count as 12. The frame that crosses the threshold
                // sends onBeginDrag and then onDrag with the same delta, and dragging stays set
                // even if the finger returns.
                if (!p.dragging && (t.position - p.pressPos).length() >= kDragThresholdPx) {
                    p.dragging = true;
                    deliver(*target, &Component::onBeginDrag, makeEvent(p, t.position, delta));
                }
                if (pointers_[idx].dragging)
                    deliver(*target, &Component::onDrag,
                            makeEvent(pointers_[idx], t.position, delta));
            }
        }
        bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        if (moved || ended) hitWorld(screenToWorld(t.position), pointers_[idx].overUI);
        if (!ended) continue;
        PointerState p = pointers_[idx];
        // Removed before the release events, so during them pressedObject is null and isDragging
        // false for this finger; the copy p carries what they need.
        pointers_.erase(pointers_.begin() + long(idx));
        GameObject* target = p.taker.get();
        if (!target) continue;
        PointerEvent e = makeEvent(p, t.position, {});
        deliver(*target, &Component::onPointerUp, e);
        if (p.dragging) deliver(*target, &Component::onEndDrag, e);
        // A click needs a release over the object pressed, whatever happened in between, so a drag
        // that comes back still clicks. A cancelled touch gets only the release and, if dragging,
        // the end of the drag.
        if (t.phase == TouchPhase::Ended) {
            bool over = false;
            collectCanvases();  // handlers above may have changed the tree
            if (hitWorld(screenToWorld(t.position), over) == target)
                deliver(*target, &Component::onPointerClick, e);
        }
    }
    // Pointers Input forgot without a release (a reset) must not leave a button held.
    for (size_t i = 0; i < pointers_.size();) {
        if (pointers_[i].seen) {
            ++i;
            continue;
        }
        PointerState p = pointers_[i];
        // The next entry moves into slot i, so i is not advanced. No click follows, as for a
        // cancelled touch.
        pointers_.erase(pointers_.begin() + long(i));
        if (GameObject* target = p.taker.get()) {
            PointerEvent e = makeEvent(p, p.lastPos, {});
            deliver(*target, &Component::onPointerUp, e);
            if (p.dragging) deliver(*target, &Component::onEndDrag, e);
        }
    }
    collectCanvases();
    // The mouse is tested without a press too; isPointerOverUI answers negative ids from this
    // result.
    hitWorld(screenToWorld(Input::mousePosition()), mouseOverUI_);
}

bool EventSystem::isPointerOverUI(int pointerId) const {
    if (pointerId < 0) return mouseOverUI_;
    for (auto& p : pointers_)
        if (p.id == pointerId) return p.overUI;
    return false;
}

// Null for a finger not held, and also when its press found no taker or the object is gone.
GameObject* EventSystem::pressedObject(int pointerId) const {
    for (auto& p : pointers_)
        if (p.id == pointerId) return p.taker.get();
    return nullptr;
}

bool EventSystem::isDragging(int pointerId) const {
    for (auto& p : pointers_)
        if (p.id == pointerId) return p.dragging;
    return false;
}

// Testers are asked in the order added. Ids count up and are not handed out again after a removal.
int EventSystem::addHitTester(HitTester fn) {
    int id = nextTester_++;
    testers_.emplace_back(id, std::move(fn));
    return id;
}

void EventSystem::removeHitTester(int id) {
    std::erase_if(testers_, [id](const auto& t) { return t.first == id; });
}

}  // namespace engine
