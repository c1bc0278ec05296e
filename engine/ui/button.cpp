/*
 * Keeps a button's pressed and interactable state and turns it into a look: tint, grey and a
 * downward shift of the children. Pointer handlers and setInteractable change the state, and
 * applyLook derives what is visible from it. It also runs on every lateUpdate, so colours changed
 * from outside show too.
 */
#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Graphic* Button::targetGraphic() const {
    if (Graphic* g = target_.get()) return g;
    if (RectTransform* rt = RectTransform::find(gameObject()); rt && !rt->graphics().empty())
        return rt->graphics().front();
    return gameObject().getComponent<Graphic>();
}

void Button::setInteractable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    // The event system delivers no release to a button that refuses pointers, so the press has to
    // end here.
    if (!on) pressed_ = false;
    applyLook();
}

void Button::onPointerDown(const PointerEvent&) {
    if (interactable_) setPressed(true);
}

void Button::onPointerUp(const PointerEvent&) {
    setPressed(false);
}

void Button::onPointerClick(const PointerEvent&) {
    if (interactable_ && isActiveAndEnabled()) onClick.invoke();
}

void Button::lateUpdate() {
    applyLook();
}

void Button::onDisable() {
    pressed_ = false;
    applyLook();
}

void Button::setPressed(bool on) {
    pressed_ = on;
    applyLook();
}

void Button::applyLook() {
    Graphic* g = targetGraphic();
    if (g) {
        g->stateTint = !interactable_ ? disabledColor : pressed_ ? pressedColor : normalColor;
        g->pressedLook = pressed_;
        g->stateGrey = interactable_ ? 0 : disabledGrey;
    }
    float depth = 0;
    if (pressed_) {
        depth = pressDepth;
        if (depth < 0) {
            auto* img = dynamic_cast<Image*>(g);
            depth = img && img->shape == Image::Shape::Panel ? img->panel.lipHeight : 0;
        }
    }
    // With a lip of 8, pressing gives dy = 0 - 8 = -8 and releasing gives 8 - 0 = 8; repeated
    // calls in the same state stop here.
    if (depth == appliedDepth_) return;
    // Children ride down with the face and back up; moved by the difference only, so a
    // position code sets meanwhile is kept.
    float dy = appliedDepth_ - depth;
    for (GameObject* ch : gameObject().children()) ch->transform().localPosition.y += dy;
    appliedDepth_ = depth;
}

}  // namespace engine
