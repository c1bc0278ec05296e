#pragma once
// The scene's UI service: the layout pass (canvases fitted to the camera, anchors followed,
// grids laid out) and pointer dispatch.
//
// Dispatch: process() reads Input::touches() (the program calls it every frame right after
// feeding Input, before the fixed steps). A touch that begins is hit-tested front-most first:
// canvases by (sortingLayer, sortingOrder) from the top, inside a canvas the last drawn element
// first (reverse tree order); hidden objects, graphics with raycastTarget off and graphics whose
// press would go to a non-interactable button are skipped; then the extra hit testers (world
// objects with colliders) in the order added. The front-most hit's object and its parents are
// searched for the first object with an active, enabled component whose wantsPointer() is true;
// every such component on that object takes the press (onPointerDown). A hit with no taker
// swallows the press. The taker then gets, for that pointer only: onBeginDrag once the pointer
// moved kDragThresholdPx from the press, onDrag on every move after, onPointerUp and onEndDrag
// on release (even if the pointer left it), and onPointerClick if the release is over the same
// object. A canceled touch gets up and end-drag but no click. Events stop if the taker is
// destroyed, hidden or switched off. Game thread only.
#include <functional>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"

namespace engine {

class Canvas;

class EventSystem : public SceneService {
  public:
    /// Pixels a pointer must move from its press before a drag begins.
    static constexpr float kDragThresholdPx = 10;

    /// Returns the object under `worldPoint` (z ignored), or null.
    using HitTester = std::function<GameObject*(Vec2 worldPoint)>;

    explicit EventSystem(Scene& scene) : scene_(scene) {}

    /// Runs the layout pass, then dispatches this frame's pointer changes. Call once per frame
    /// after Input is fed: a second call in the same input frame only runs the layout pass, and
    /// input fed after the call is seen next frame only if it is not a press (a press must
    /// reach Input before process()).
    void process();
    /// The layout pass alone (also run after late update, before drawing).
    void updateLayout();
    void afterLateUpdate() override { updateLayout(); }

    /// True if pointer `pointerId` is held over a UI element (a graphic that takes or swallows a
    /// press). -1: the mouse position (held or hovering). As of the last process().
    bool isPointerOverUI(int pointerId = -1) const;
    /// The UI element last pressed (a press taker), null if none or gone.
    GameObject* selectedObject() const { return selected_.get(); }
    void setSelectedObject(GameObject* obj) { selected_ = Handle<GameObject>(obj); }
    /// The object that took pointer `pointerId`'s press and still holds it, or null.
    GameObject* pressedObject(int pointerId) const;
    /// True while pointer `pointerId` drags.
    bool isDragging(int pointerId) const;

    /// The object a press at `screenPx` would go to (the taker), or null; `overUI` tells whether
    /// a UI graphic was hit (taker or not).
    GameObject* hitTest(Vec2 screenPx, bool* overUI = nullptr);

    /// Canvases report themselves while enabled (Canvas does this; nothing else needs to).
    void addCanvas(Canvas* c);
    void removeCanvas(Canvas* c);

    /// Adds a hit tester for world objects (tested after every canvas). Returns its id.
    int addHitTester(HitTester fn);
    void removeHitTester(int id);

  private:
    struct PointerState {
        int id = 0;
        Handle<GameObject> taker;
        bool dragging = false;
        bool overUI = false;
        Vec2 pressPos;
        Vec2 lastPos;
        bool seen = false;
    };
    void collectCanvases();
    GameObject* hitWorld(Vec2 world, bool& overUI);
    void deliver(GameObject& target, void (Component::*fn)(const PointerEvent&),
                 const PointerEvent& e);
    PointerEvent makeEvent(const PointerState& p, Vec2 pos, Vec2 delta) const;
    Vec2 screenToWorld(Vec2 px) const;

    Scene& scene_;
    CameraView view_;                  // the main camera's, taken at the start of each pass
    std::vector<Canvas*> registered_;  // enabled canvases, in no order
    std::vector<Canvas*> canvases_;    // front-most first; rebuilt before each use
    std::vector<PointerState> pointers_;
    Handle<GameObject> selected_;
    bool mouseOverUI_ = false;
    uint64_t processedFrame_ = 0;  // Input::frameId() of the last dispatch
    std::vector<std::pair<int, HitTester>> testers_;
    int nextTester_ = 1;
};

}  // namespace engine
