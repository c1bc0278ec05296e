/*
 * Computes element rectangles from anchors, pivot and the parent's rect, and moves elements when
 * that parent rect changes. Sizes are not stored: rect() asks size(), which asks the parent's
 * rect(), and so on up the chain until an object has no parent RectTransform. Position lives in
 * the transform, and the followed parent and rect record what it was last measured against. Code
 * that places an element must update that record too, or the next followParent() may shift it.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/scene.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout.h"

namespace engine {

namespace {
Vec2 lerp(Vec2 a, Vec2 b, Vec2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}
}  // namespace

const RectTransform* RectTransform::parentRectTransform() const {
    GameObject* p = gameObject().parent();
    if (!p) return nullptr;
    // An empty handle also triggers the search, so a RectTransform added to the same parent later
    // is still found.
    if (p != cachedParent_ || !cachedParentRect_) {
        cachedParent_ = p;
        cachedParentRect_ = Handle<RectTransform>(find(*p));
    }
    return cachedParentRect_.get();
}

Rect RectTransform::parentRect() const {
    const RectTransform* rt = parentRectTransform();
    return rt ? rt->rect() : Rect{};
}

Vec2 RectTransform::size() const {
    Rect pr = parentRect();
    // Under a parent 400 wide, anchors 0 and 1 with sizeDelta.x = -20 give a width of 380.
    return {sizeDelta.x + pr.w * (anchorMax.x - anchorMin.x),
            sizeDelta.y + pr.h * (anchorMax.y - anchorMin.y)};
}

Rect RectTransform::rect() const {
    Vec2 s = size();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectTransform::setSize(Vec2 s) {
    Rect pr = parentRect();
    // The inverse of size(): the stretched part is taken off, so it holds for the parent's present
    // rect only.
    sizeDelta = {s.x - pr.w * (anchorMax.x - anchorMin.x),
                 s.y - pr.h * (anchorMax.y - anchorMin.y)};
}

Vec2 RectTransform::referencePoint(const Rect& parent) const {
    // With stretched anchors the pivot picks the point between them: anchors 0 and 1 with pivot
    // 0.5 refer to the parent's middle.
    Vec2 a = lerp(anchorMin, anchorMax, pivot);
    return {parent.x + parent.w * a.x, parent.y + parent.h * a.y};
}

Vec2 RectTransform::anchoredPosition() const {
    return transform().localPosition.xy() - referencePoint(parentRect());
}

void RectTransform::setAnchoredPosition(Vec2 pos) {
    Rect pr = parentRect();
    Vec2 p = referencePoint(pr) + pos;
    transform().localPosition.x = p.x;
    transform().localPosition.y = p.y;
    // Recording the rect used here keeps followParent() from seeing an old one and moving the
    // element again.
    followedParent_ = gameObject().parent();
    followedRect_ = pr;
    following_ = true;
}

void RectTransform::setOffsets(Vec2 aMin, Vec2 aMax, Vec2 offsetMin, Vec2 offsetMax) {
    anchorMin = aMin;
    anchorMax = aMax;
    // Margins of 10 are offsets 10 and -10, so sizeDelta is -20. In a parent spanning -200 to 200
    // the left edge is -190, the width 380, and a centred pivot lands at 0.
    sizeDelta = offsetMax - offsetMin;
    Rect pr = parentRect();
    // Bottom-left corner of the rect in the parent's space, then the pivot from it.
    Vec2 bl{pr.x + pr.w * aMin.x + offsetMin.x, pr.y + pr.h * aMin.y + offsetMin.y};
    // size() reads the anchors and sizeDelta, so it must come after they are set.
    Vec2 s = size();
    Vec2 p{bl.x + pivot.x * s.x, bl.y + pivot.y * s.y};
    transform().localPosition.x = p.x;
    transform().localPosition.y = p.y;
    followedParent_ = gameObject().parent();
    followedRect_ = pr;
    following_ = true;
}

void RectTransform::place(Vec2 anchor, Vec2 piv, Vec2 anchoredPos, Vec2 s) {
    anchorMin = anchorMax = anchor;
    pivot = piv;
    sizeDelta = s;
    // Comes last because the reference point depends on the anchors and pivot set above.
    setAnchoredPosition(anchoredPos);
}

void RectTransform::worldCorners(Vec2 out[4]) const {
    Rect r = rect();
    Affine2 m = transform().localToWorld();
    out[0] = m.apply({r.x, r.y});
    out[1] = m.apply({r.x, r.yMax()});
    out[2] = m.apply({r.xMax(), r.yMax()});
    out[3] = m.apply({r.xMax(), r.y});
}

Vec2 RectTransform::worldCenter() const {
    return transform().localToWorld().apply(rect().center());
}

bool RectTransform::contains(Vec2 worldPoint) const {
    Affine2 m = transform().localToWorld();
    float det = m.a * m.d - m.b * m.c;
    if (det == 0) return false;  // scaled to nothing: nothing to hit
    // The point is taken into local space, so a rotated element is tested against its real shape
    // and not its bounding box.
    return rect().contains(m.inverse().apply(worldPoint));
}

bool RectTransform::followParent() {
    const GameObject* parent = gameObject().parent();
    Rect pr = parentRect();
    // On the first call or under a new parent there is no earlier rect to measure from, so the
    // current one is just adopted.
    if (!following_ || parent != followedParent_) {
        followedParent_ = parent;
        followedRect_ = pr;
        following_ = true;
        return false;
    }
    // Compares position as well as size, so a change of the parent's pivot, which shifts its rect,
    // is followed too.
    if (pr == followedRect_) return false;
    // Anchored to the right edge, an element at 150 in a parent spanning -200 to 200 has offset
    // -50. When the parent grows to -300 to 300 it moves to 250.
    Vec2 offset = transform().localPosition.xy() - referencePoint(followedRect_);
    Vec2 p = referencePoint(pr) + offset;
    transform().localPosition.x = p.x;
    transform().localPosition.y = p.y;
    followedRect_ = pr;
    return true;
}

void RectTransform::rememberParent() {
    followedParent_ = gameObject().parent();
    followedRect_ = parentRect();
    following_ = true;
}

void RectTransform::onEnable() {
    // Parts added before this one could not report themselves.
    for (auto& c : gameObject().components()) {
        if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get())) {
            // The graphic may already have listed itself in its own onEnable(), and a second entry
            // would make it appear twice in graphics().
            if (std::find(graphics_.begin(), graphics_.end(), g) == graphics_.end())
                graphics_.push_back(g);
        } else if (auto* gl = dynamic_cast<GridLayout*>(c.get())) {
            grid_ = gl;
        }
    }
}

RectTransform* RectTransform::find(const GameObject& obj) {
    for (auto& c : obj.components()) {
        const auto& component = *c;
        // An exact type match, which is cheaper than a dynamic_cast but does not find classes
        // derived from RectTransform.
        if (typeid(component) == typeid(RectTransform) && !c->isDestroyed())
            return static_cast<RectTransform*>(c.get());
    }
    return nullptr;
}

RectTransform& RectTransform::of(GameObject& obj) {
    if (auto* rt = find(obj)) return *rt;
    return obj.addComponent<RectTransform>();
}

GameObject& createUiObject(Scene& scene, std::string name, GameObject* parent, Vec2 size) {
    GameObject& obj = scene.createObject(std::move(name), parent);
    RectTransform& rt = obj.addComponent<RectTransform>();
    rt.sizeDelta = size;
    // With the default centred anchors, zero means the parent's centre. The call also records the
    // parent's rect as followed.
    rt.setAnchoredPosition({0, 0});
    return obj;
}

}  // namespace engine
