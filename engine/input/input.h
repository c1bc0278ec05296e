#pragma once
// Pointer, touch and keyboard state of the current frame, on the game thread.
//
// Every pointer is a touch: a finger, the mouse's left button (so code written for a phone's
// touches plays with a mouse on the desktop) or a synthetic pointer from the QA interface. All
// three go through the same state, so a scripted tap is a real tap.
//
// Frame rule: each pointer and each key makes at most one transition (press or release) per
// frame. A press and its release arriving in the same frame show as a press this frame and a
// release the next, so neither getMouseButtonDown() nor the UI ever misses a quick tap. Events
// held back this way are replayed by beginFrame() in their order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

union SDL_Event;

namespace engine {

/// Phase of a touch in the current frame.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One pointer as seen this frame. Positions are screen pixels, origin top-left, y down.
struct Touch {
    int fingerId = 0;    ///< pointer id: small, stable from press to release, reused after
    Vec2 position;       ///< current position
    Vec2 deltaPosition;  ///< movement since the previous frame (0 in the Began frame)
    Vec2 pressPosition;  ///< where it went down
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    // ---- Loop-facing ----

    /// Starts a frame: drops touches that ended last frame, turns Began/Moved into Stationary,
    /// clears the down/up flags of pointers and keys, then replays held-back events. Call once per
    /// frame before handleEvent().
    static void beginFrame();
    /// Feeds one SDL event (mouse, finger, keyboard; others are ignored). Finger coordinates are
    /// normalised by SDL and turned into pixels with Screen::width()/height(). Mouse events SDL
    /// synthesises from touches (and touches it synthesises from the mouse) are ignored, since
    /// the originals already arrive.
    static void handleEvent(const SDL_Event& event);
    /// Frames begun so far (beginFrame() counts them); lets a consumer run once per frame.
    static uint64_t frameId() { return frameId_; }
    /// Forgets every pointer, key, axis value and held-back event (tests, program start).
    static void reset();

    // ---- Synthetic input (QA interface); same path as real events ----

    /// A pointer event at `pixelPos`. Began presses pointer `id` (a press of a held pointer only
    /// moves it); Moved/Stationary moves it (or, for a pointer not held, moves the hover
    /// position); Ended/Canceled releases it. Ids must be >= 0; the script chooses them.
    static void injectPointer(int id, TouchPhase phase, Vec2 pixelPos);
    /// A key press or release by name (case-insensitive: "Escape", "Space", "Left", "A", ...).
    /// A virtual button's own name ("Jump") works as one of its keys.
    static void injectKey(std::string_view name, bool down);
    /// Holds axis `name` at `value` (clamped to -1..1) until changed; 0 hands the axis back to
    /// its keys. The value applies at once, without smoothing.
    static void injectAxis(std::string_view name, float value);

    // ---- Pointers and touches ----

    /// Touches that count this frame, in press order. With multi-touch off at most one.
    static const std::vector<Touch>& touches() { return view_; }
    static int touchCount() { return int(view_.size()); }
    /// The touch at `index` of touches(); index must be < touchCount().
    static const Touch& getTouch(int index) { return view_[size_t(index)]; }
    /// Off: a touch that begins while another counted touch is held is ignored for its whole
    /// life. Applies to touches that begin after the change. On by default.
    static bool multiTouchEnabled() { return multiTouch_; }
    static void setMultiTouchEnabled(bool on) { multiTouch_ = on; }

    /// Button 0 is the primary pointer (the touch that went down while no other was held; the
    /// mouse's left button); 1 is the mouse's right button, 2 its middle button.
    static bool getMouseButton(int button);
    /// Went down / up this frame.
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    /// Pixels: the primary pointer while held, else the last hover or pointer position.
    static Vec2 mousePosition() { return mousePos_; }

    // ---- Keys, axes, buttons ----

    /// Key held / went down this frame / went up this frame, by name (case-insensitive; names as
    /// SDL prints them: "Space", "Escape", "Left", "Return", "A", "1", "AC Back").
    static bool getKey(std::string_view name);
    static bool getKeyDown(std::string_view name);
    static bool getKeyUp(std::string_view name);
    /// The platform's back action went down this frame (Escape, or the phone's back key).
    static bool backPressed();

    /// Axis value in -1..1. "Horizontal": Right/D minus Left/A, eased towards the keys at 3 units
    /// per second (snapping through 0 on a reversal); an injected value applies at once.
    /// Unknown axes read 0.
    static float getAxis(std::string_view name);
    /// The same without easing: -1, 0 or 1 from keys, or the injected value.
    static float getAxisRaw(std::string_view name);
    /// Virtual button held / went down / went up this frame. "Jump": Space, Up or W.
    static bool getButton(std::string_view name);
    static bool getButtonDown(std::string_view name);
    static bool getButtonUp(std::string_view name);

  private:
    struct State;
    static State& state();
    static void rebuildView();

    static inline std::vector<Touch> view_;
    static inline bool multiTouch_ = true;
    static inline Vec2 mousePos_;
    static inline uint64_t frameId_ = 0;
};

}  // namespace engine
