#pragma once
// A tappable UI element. A tap is a press and a release over the same button (moving in between
// is allowed, as with a normal button). While not interactable it takes no pointers at all: the
// hit test looks through it to whatever is behind, and it fires nothing. Switching the component
// off (setEnabled(false)) turns its tap handling off while its picture still blocks the pointer.
#include "engine/core/handle.h"
#include "engine/ui/graphic.h"
#include "engine/ui/listeners.h"

namespace engine {

class Button : public Component {
  public:
    /// Tap listeners, called on the game thread in the order added.
    Listeners<> onClick;

    /// Tints put on the target graphic (multiplied into its colour).
    Color normalColor = Color::white();
    Color pressedColor = Color(0.92f, 0.92f, 0.92f, 1);
    Color disabledColor = Color(1, 1, 1, 0.75f);
    /// How grey the target turns while not interactable (0..1).
    float disabledGrey = 0.85f;
    /// How far the label and other children move down while pressed, reference units. Negative:
    /// the target's lip height (a panel with an 8-unit lip moves its face down by 8).
    float pressDepth = -1;

    const char* typeName() const override { return "Button"; }

    bool interactable() const { return interactable_; }
    /// Off: greyed look, no press, no tap; an ongoing press is dropped without a tap.
    void setInteractable(bool on);
    /// True while a pointer holds this button down.
    bool isPressed() const { return pressed_; }

    /// The graphic that shows the look (default: the Graphic on this object).
    void setTargetGraphic(Graphic* g) { target_ = Handle<Graphic>(g); }
    Graphic* targetGraphic() const;

    bool wantsPointer() const override { return interactable_; }
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerClick(const PointerEvent& e) override;
    void lateUpdate() override;
    void onDisable() override;

  private:
    void setPressed(bool on);
    void applyLook();
    bool interactable_ = true;
    bool pressed_ = false;
    float appliedDepth_ = 0;  // how far the children are moved down now
    Handle<Graphic> target_;
};

}  // namespace engine
