#pragma once
// The rectangle of a UI element, a light form of the usual anchored rect.
//
// Units: reference units (the canvas maps 1080 of them onto the view height). Coordinates are
// the object's local space, y up, origin at the pivot.
//
// Authority: the object's Transform::localPosition is the pivot's position in the parent's local
// space and stays the authority; code and drags set it directly. The anchor fields only say how
// the element follows its parent's rect when that rect changes size (window resize, aspect
// change):
//  - the anchor reference point is parentRect.min + parentSize * lerp(anchorMin, anchorMax,
//    pivot); anchoredPosition() = localPosition - that point;
//  - the layout pass (EventSystem, every frame) compares the parent's rect with the one this
//    element last followed; when it changed, the anchored position measured against the old
//    rect is kept and localPosition re-derived from the new one;
//  - the size is always derived: rect size = sizeDelta + parentSize * (anchorMax - anchorMin),
//    so stretched anchors (min != max) grow and shrink with the parent.
// Changing anchors or pivot by hand never moves localPosition; a new parent (setParent) is
// followed from its current rect without moving the element. A parent without a RectTransform
// counts as an empty rect at its origin.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/render/render_types.h"

namespace engine {

class Graphic;
class GridLayout;

class RectTransform : public Component {
  public:
    /// Anchor corners as fractions of the parent rect (0,0 bottom-left .. 1,1 top-right).
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    /// The point the element is placed and scaled by, as a fraction of its own rect.
    Vec2 pivot{0.5f, 0.5f};
    /// Size minus the stretched part (with equal anchors: the size itself), reference units.
    Vec2 sizeDelta{100, 100};

    const char* typeName() const override { return "RectTransform"; }

    /// The element's rect in its local space (the pivot at the origin), reference units.
    Rect rect() const;
    Vec2 size() const;
    /// Sets sizeDelta so that the rect has `size` under the current parent rect.
    void setSize(Vec2 size);
    /// The parent's rect in the parent's local space (empty at 0 without a parent RectTransform).
    Rect parentRect() const;

    /// Pivot position relative to the anchor reference point (see the file comment).
    Vec2 anchoredPosition() const;
    /// Moves the element so its anchored position is `pos` (sets localPosition x, y).
    void setAnchoredPosition(Vec2 pos);
    /// Sets anchors, then size and position so the rect's corners sit at the anchor corners plus
    /// `offsetMin` (bottom-left) and `offsetMax` (top-right): the usual "stretch with margins".
    void setOffsets(Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin, Vec2 offsetMax);
    /// Anchors, pivot and anchored position in one call (size from sizeDelta).
    void place(Vec2 anchor, Vec2 pivot, Vec2 anchoredPos, Vec2 size);

    /// Corners in world units: bottom-left, top-left, top-right, bottom-right.
    void worldCorners(Vec2 out[4]) const;
    /// Centre of the rect in world units.
    Vec2 worldCenter() const;
    /// True if the world point lies in the rect (edges included), rotations and scales applied.
    bool contains(Vec2 worldPoint) const;

    /// Layout pass: re-derives localPosition if the parent's rect changed since last followed
    /// (see the file comment). Returns true if it moved the element.
    bool followParent();
    /// Takes the parent's current rect as the one followed, without moving (layouts call it after
    /// placing a child themselves).
    void rememberParent();

    /// The enabled graphics and the grid layout on this object (they report themselves), so the
    /// layout pass and the hit test need no search of the object's components.
    const std::vector<Graphic*>& graphics() const { return graphics_; }
    GridLayout* gridLayout() const { return grid_; }
    void onEnable() override;

    /// The RectTransform of `obj` without a cast per component (null if none).
    static RectTransform* find(const GameObject& obj);

    /// The RectTransform of `obj`, added if missing (builders; never call it while the scene
    /// iterates the object's components).
    static RectTransform& of(GameObject& obj);

  private:
    Vec2 referencePoint(const Rect& parent) const;
    const RectTransform* parentRectTransform() const;
    // The parent's RectTransform, looked up again when the parent changes.
    mutable const GameObject* cachedParent_ = nullptr;
    mutable Handle<RectTransform> cachedParentRect_;
    friend class Graphic;
    friend class GridLayout;
    std::vector<Graphic*> graphics_;
    GridLayout* grid_ = nullptr;
    const GameObject* followedParent_ = nullptr;
    Rect followedRect_;
    bool following_ = false;
};

/// Creates a UI object named `name` under `parent` with a RectTransform of `size` centred on the
/// parent's centre (what scene builders start every UI element with).
GameObject& createUiObject(Scene& scene, std::string name, GameObject* parent,
                           Vec2 size = {100, 100});

}  // namespace engine
