/*
 * Turns SDL events and injected input into the pointer and key state that the getters read. An
 * event becomes a Pending and goes through feed, which applies it at once or queues it if its
 * pointer or key has already changed in this frame. beginFrame clears the one-frame flags and
 * replays the queue, so a press and release that arrive together are seen in two successive
 * frames. Axes and buttons are computed from key state. Input::beginFrame must follow
 * Time::beginFrame, because it reads that frame's unscaled delta.
 */
#include "engine/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <utility>

#include "engine/core/time.h"
#include "engine/platform/screen.h"

namespace engine {

namespace {

// An ended record stays in the list until the next beginFrame, so its final phase can be read for
// the rest of the frame.
struct PointerRec {
    Touch touch;
    bool counted = true;        // reported by touches(); false: ignored, multi-touch is off
    bool transitioned = false;  // pressed or released this frame
    bool ended() const {
        return touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    }
};

// held is the lasting state, while down and up are edges that beginFrame clears. transitioned
// limits a key to one change per frame.
struct KeyRec {
    bool held = false, down = false, up = false, transitioned = false;
};

struct Pending {
    enum Kind { Press, Move, Release, Cancel, KeyDown, KeyUp } kind;
    int id = -1;      // pointer events
    std::string key;  // key events (lower case)
    Vec2 pos;
    bool isKey() const { return kind == KeyDown || kind == KeyUp; }
    // The kind of event is ignored apart from key or pointer, so a move queues behind a held-back
    // press of the same id.
    bool sameTarget(const Pending& o) const {
        return isKey() == o.isKey() && (isKey() ? key == o.key : id == o.id);
    }
};

struct AxisDef {
    std::vector<std::string> negative, positive;
    float value = 0;     // eased
    float injected = 0;  // 0: follow the keys
};

struct ButtonDef {
    std::vector<std::string> keys;
    // Buttons store no edges of their own; down and up come from comparing this with the keys'
    // present state.
    bool heldAtFrameStart = false;
};

// Changes ASCII letters only; other bytes pass through as they are. Names are lowered on both
// storing and lookup, which makes them case-insensitive.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// An axis takes a third of a second to go from 0 to 1.
constexpr float kAxisSpeedPerSec = 3.0f;
// The right and middle mouse buttons live in the key map under these names, so they share the
// keys' edges and hold-back.
const char* const kMouseRight = "#mouse1";
const char* const kMouseMiddle = "#mouse2";
constexpr int64_t kMouseSource = INT64_MIN;  // key of the mouse in the SDL source map

}  // namespace

struct Input::State {
    std::vector<PointerRec> pointers;  // press order
    std::unordered_map<std::string, KeyRec> keys;
    std::deque<Pending> pending;  // held back to a later frame, in arrival order
    std::unordered_map<std::string, AxisDef> axes;
    std::unordered_map<std::string, ButtonDef> buttons;
    // SDL finger (touch device, finger) or the mouse -> pointer id while held.
    std::vector<std::pair<std::pair<int64_t, int64_t>, int>> sources;
    // Pointer that acts as the left mouse button, -1 for none. It still names an ended pointer
    // until the next beginFrame, which lets getMouseButtonUp see the release.
    int primaryId = -1;
    float axisDtSec = 0;  // frame time not yet applied to the eased axes

    State() { defineDefaults(); }
    void defineDefaults() {
        axes.clear();
        buttons.clear();
        axes["horizontal"] = AxisDef{{"left", "a"}, {"right", "d"}};
        axes["vertical"] = AxisDef{{"down", "s"}, {"up", "w"}};
        buttons["jump"] = ButtonDef{{"space", "up", "w", "jump"}};
    }

    // Also finds ended pointers. The result points into the vector, so it must not be kept across
    // a push_back or erase.
    PointerRec* find(int id) {
        for (auto& p : pointers)
            if (p.touch.fingerId == id) return &p;
        return nullptr;
    }
    bool keyHeld(const std::string& k) const {
        auto it = keys.find(k);
        return it != keys.end() && it->second.held;
    }
    bool blocked(const Pending& e) const {
        for (auto& p : pending)
            if (p.sameTarget(e)) return true;
        return false;
    }
    // Each side counts once however many of its keys are held: "left" with "a" gives -1, "left"
    // with "d" gives 0.
    int rawAxis(const AxisDef& a) const {
        int v = 0;
        for (auto& k : a.positive)
            if (keyHeld(k)) {
                ++v;
                break;
            }
        for (auto& k : a.negative)
            if (keyHeld(k)) {
                --v;
                break;
            }
        return v;
    }
    bool buttonHeld(const ButtonDef& b) const {
        for (auto& k : b.keys)
            if (keyHeld(k)) return true;
        return false;
    }

    // Lowest id not in use. Queued events count too: a lifted finger has already lost its source
    // while its release may still wait, and sharing the id would mix two touches.
    int freeId() const {
        for (int id = 0;; ++id) {
            bool used = false;
            for (auto& p : pointers) used = used || p.touch.fingerId == id;
            for (auto& s : sources) used = used || s.second == id;
            for (auto& e : pending) used = used || (!e.isKey() && e.id == id);
            if (!used) return id;
        }
    }

    // Applies one event now; false if the frame rule holds it back to a later frame.
    bool apply(const Pending& e, Vec2& mousePos, bool multiTouch) {
        switch (e.kind) {
            case Pending::Press: {
                if (PointerRec* p = find(e.id)) {
                    // A pointer that ended this frame is still listed, so the new press waits
                    // until beginFrame has removed it. A repeated press of a pointer held since an
                    // earlier frame is just a move.
                    if (p->transitioned) return false;
                    Pending move = e;
                    move.kind = Pending::Move;
                    return apply(move, mousePos, multiTouch);
                }
                bool anyCountedHeld = false, anyEndedNow = false;
                for (auto& p : pointers) {
                    if (p.counted && !p.ended()) anyCountedHeld = true;
                    if (p.ended()) anyEndedNow = true;
                }
                // A new first touch right after another ended in the same frame waits one
                // frame, so the primary button and a one-touch view never see two touches.
                if (!anyCountedHeld && anyEndedNow) return false;
                PointerRec r;
                r.touch.fingerId = e.id;
                r.touch.position = r.touch.pressPosition = e.pos;
                r.touch.phase = TouchPhase::Began;
                // With multi-touch off, a touch that lands while another is held is tracked but
                // hidden, and it stays hidden even after the first one lifts.
                r.counted = multiTouch || !anyCountedHeld;
                r.transitioned = true;
                // Only a new press can become primary; a finger already down does not take over
                // when the primary lifts.
                if (r.counted && primaryId < 0) {
                    primaryId = e.id;
                    mousePos = e.pos;
                }
                pointers.push_back(r);
                return true;
            }
            case Pending::Move: {
                PointerRec* p = find(e.id);
                if (!p || p->ended()) {
                    mousePos = e.pos;  // hover
                    return true;
                }
                // Sums all moves of the frame: steps of 3 and 4 pixels leave a delta of 7.
                // beginFrame sets it back to zero.
                p->touch.deltaPosition += e.pos - p->touch.position;
                p->touch.position = e.pos;
                // Began is kept when a move follows in the same frame, otherwise the press would
                // be missed by getMouseButtonDown.
                if (p->touch.phase == TouchPhase::Stationary) p->touch.phase = TouchPhase::Moved;
                if (e.id == primaryId) mousePos = e.pos;
                return true;
            }
            case Pending::Release:
            case Pending::Cancel: {
                PointerRec* p = find(e.id);
                if (!p || p->ended()) return true;
                // Pressed in this frame: the release waits, so Began stays visible for the whole
                // frame and Ended follows in the next.
                if (p->transitioned) return false;
                p->touch.deltaPosition += e.pos - p->touch.position;
                p->touch.position = e.pos;
                p->touch.phase =
                    e.kind == Pending::Cancel ? TouchPhase::Canceled : TouchPhase::Ended;
                p->transitioned = true;
                if (e.id == primaryId) mousePos = e.pos;
                return true;
            }
            case Pending::KeyDown: {
                KeyRec& k = keys[e.key];
                if (k.held) return true;  // auto-repeat
                // The key went up in this frame, so the new press waits; applying it now would set
                // up and down together.
                if (k.transitioned) return false;
                k.held = k.down = k.transitioned = true;
                return true;
            }
            case Pending::KeyUp: {
                KeyRec& k = keys[e.key];
                // A release without a known press, for example after reset, is dropped and gives
                // no up edge.
                if (!k.held) return true;
                if (k.transitioned) return false;
                k.held = false;
                k.up = k.transitioned = true;
                return true;
            }
        }
        return true;
    }

    // Uses up the stored frame time and zeroes it, so further getAxis calls in the same frame do
    // not move the axes again. A frame of 0.02 s gives a step of 0.06; min and max stop the value
    // at its target.
    void tickAxes() {
        if (axisDtSec <= 0) return;
        float step = kAxisSpeedPerSec * axisDtSec;
        axisDtSec = 0;
        for (auto& [name, a] : axes) {
            // An injected value applies without easing and hides the keys.
            if (a.injected != 0) {
                a.value = a.injected;
                continue;
            }
            float target = float(rawAxis(a));
            // At 0.5 with only the opposite key held, the value becomes 0 and then moves to -0.06
            // in a 0.02 s frame, instead of first easing down from 0.5.
            if (target != 0 && a.value * target < 0) a.value = 0;  // reversal snaps through 0
            if (a.value < target)
                a.value = std::min(target, a.value + step);
            else if (a.value > target)
                a.value = std::max(target, a.value - step);
        }
    }
};

// Built on first use, which also fills in the default axes and buttons.
Input::State& Input::state() {
    static State s;
    return s;
}

// view_ holds copies, so it has to be rebuilt after every change to the pointers.
void Input::rebuildView() {
    view_.clear();
    for (auto& p : state().pointers)
        if (p.counted) view_.push_back(p.touch);
}

namespace {
// Applies `e` unless earlier events of its target are still held back (order is kept).
template <class S>
void feed(S& s, Pending e, Vec2& mousePos, bool multiTouch) {
    // blocked is tested first because apply takes effect at once: a move applied ahead of its own
    // queued press would be treated as hover.
    if (s.blocked(e) || !s.apply(e, mousePos, multiTouch)) s.pending.push_back(std::move(e));
}
}  // namespace

// The order matters: ended pointers go first, then flags are cleared, and only then are queued
// events replayed, so that their edges belong to the new frame.
void Input::beginFrame() {
    ++frameId_;
    State& s = state();
    std::erase_if(s.pointers, [](const PointerRec& p) { return p.ended(); });
    if (!s.find(s.primaryId)) s.primaryId = -1;
    for (auto& p : s.pointers) {
        p.touch.phase = TouchPhase::Stationary;
        p.touch.deltaPosition = {};
        p.transitioned = false;
    }
    for (auto& [name, k] : s.keys) k.down = k.up = k.transitioned = false;
    // Taken before the replay, so a key press held back from last frame still counts as a button
    // press in this one.
    for (auto& [name, b] : s.buttons) b.heldAtFrameStart = s.buttonHeld(b);
    // Last frame's time eases towards last frame's keys; this frame's waits for its own.
    s.tickAxes();
    // Unscaled time keeps the axes easing while timeScale is 0.
    s.axisDtSec = Time::unscaledDeltaTime();

    // Replay what was held back; a target that is held back again keeps its later events too.
    std::deque<Pending> queue = std::move(s.pending);
    // The queue was moved out because feed appends to s.pending and searches it through blocked. A
    // moved-from deque has no guaranteed content, hence the clear.
    s.pending.clear();
    // Down, up, down of one key within a frame takes three frames to play out: down, then up with
    // the last event queued again, then down.
    for (auto& e : queue) feed(s, std::move(e), mousePos_, multiTouch_);
    rebuildView();
}

// Also forgets which fingers and mouse button are held, so their later SDL moves and releases
// create no pointer; a new press is needed.
void Input::reset() {
    State& s = state();
    s.pointers.clear();
    s.keys.clear();
    s.pending.clear();
    s.sources.clear();
    s.primaryId = -1;
    s.axisDtSec = 0;
    s.defineDefaults();
    view_.clear();
    multiTouch_ = true;
    mousePos_ = {};
}

void Input::injectPointer(int id, TouchPhase phase, Vec2 pixelPos) {
    // Negative ids are refused because -1 stands for "no pointer" in primaryId and in the source
    // lookup.
    if (id < 0) return;
    Pending e{};
    e.id = id;
    e.pos = pixelPos;
    switch (phase) {
        case TouchPhase::Began:
            e.kind = Pending::Press;
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            e.kind = Pending::Move;
            break;
        case TouchPhase::Ended:
            e.kind = Pending::Release;
            break;
        case TouchPhase::Canceled:
            e.kind = Pending::Cancel;
            break;
    }
    feed(state(), std::move(e), mousePos_, multiTouch_);
    rebuildView();
}

// Leaves view_ alone, since keys do not affect the pointers.
void Input::injectKey(std::string_view name, bool down) {
    Pending e{};
    e.kind = down ? Pending::KeyDown : Pending::KeyUp;
    e.key = lower(name);
    feed(state(), std::move(e), mousePos_, multiTouch_);
}

// Unknown axes are ignored. Injecting 0 hands the axis back to the keys, and the value then eases
// on from where it was.
void Input::injectAxis(std::string_view name, float value) {
    State& s = state();
    auto it = s.axes.find(lower(name));
    if (it == s.axes.end()) return;
    it->second.injected = std::clamp(value, -1.0f, 1.0f);
    // Set here as well because tickAxes does nothing once the frame's time is used up, and getAxis
    // would return the old value until the next frame.
    if (it->second.injected != 0) it->second.value = it->second.injected;
}

void Input::handleEvent(const SDL_Event& ev) {
    State& s = state();
    // Maps a device and finger to a small pointer id. Only a press creates an entry, so a move or
    // release whose press was not recorded gives -1.
    auto sourceId = [&](int64_t dev, int64_t finger, bool create) -> int {
        for (auto& src : s.sources)
            if (src.first == std::make_pair(dev, finger)) return src.second;
        if (!create) return -1;
        int id = s.freeId();
        s.sources.push_back({{dev, finger}, id});
        return id;
    };
    auto dropSource = [&](int64_t dev, int64_t finger) {
        std::erase_if(s.sources,
                      [&](auto& src) { return src.first == std::make_pair(dev, finger); });
    };
    // Mouse coordinates are window points; the output may have more pixels (high DPI), and the
    // frame may be letterboxed in it.
    auto mousePixels = [](uint32_t windowId, int x, int y) {
        Vec2 p{float(x), float(y)};
        // In a window 800 points wide with an output 1600 pixels wide, x = 400 becomes 800.
        // Without a window or a usable size the point stays unscaled.
        if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(w, &ww, &wh);
            if (ww > 0 && wh > 0)
                p = {p.x * float(Screen::outputWidth()) / float(ww),
                     p.y * float(Screen::outputHeight()) / float(wh)};
        }
        return Screen::outputToFrame(p);
    };
    Pending e{};
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL can also report touches as mouse events; those are skipped here, as the finger
            // events already cover them and one touch would count twice.
            if (ev.button.which == SDL_TOUCH_MOUSEID) return;
            bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            if (ev.button.button == SDL_BUTTON_LEFT) {
                int id = sourceId(kMouseSource, 0, down);
                if (id < 0) return;
                e.kind = down ? Pending::Press : Pending::Release;
                e.id = id;
                e.pos = mousePixels(ev.button.windowID, ev.button.x, ev.button.y);
                // e already carries the id, so the source can go even if the release is queued.
                // The next press asks freeId for an id again.
                if (!down) dropSource(kMouseSource, 0);
            } else if (ev.button.button == SDL_BUTTON_RIGHT ||
                       ev.button.button == SDL_BUTTON_MIDDLE) {
                e.kind = down ? Pending::KeyDown : Pending::KeyUp;
                e.key = ev.button.button == SDL_BUTTON_RIGHT ? kMouseRight : kMouseMiddle;
            } else {
                return;
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
            Vec2 pos = mousePixels(ev.motion.windowID, ev.motion.x, ev.motion.y);
            int id = sourceId(kMouseSource, 0, false);
            if (id < 0) {
                // Written directly, as no press or release of a held pointer has to stay in order
                // with it.
                mousePos_ = pos;  // hover, no pointer held
                return;
            }
            e.kind = Pending::Move;
            e.id = id;
            e.pos = pos;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The reverse case: touches that SDL makes from the mouse are skipped, because the
            // mouse branches handle them.
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            bool down = ev.type == SDL_FINGERDOWN;
            int id = sourceId(ev.tfinger.touchId, ev.tfinger.fingerId, down);
            if (id < 0) return;
            e.id = id;
            // SDL gives finger positions as fractions of the window, so 0.5 on an output 1600
            // pixels wide becomes 800.
            e.pos = Screen::outputToFrame({ev.tfinger.x * float(Screen::outputWidth()),
                                           ev.tfinger.y * float(Screen::outputHeight())});
            e.kind = down                      ? Pending::Press
                     : ev.type == SDL_FINGERUP ? Pending::Release
                                               : Pending::Move;
            if (ev.type == SDL_FINGERUP) dropSource(ev.tfinger.touchId, ev.tfinger.fingerId);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (ev.key.repeat) return;
            e.kind = ev.type == SDL_KEYDOWN ? Pending::KeyDown : Pending::KeyUp;
            // Uses the name of the layout's key, not its physical place. Lowered, SDL's "Left"
            // matches the "left" of the default axes.
            e.key = lower(SDL_GetKeyName(ev.key.keysym.sym));
            // Keys without a name would otherwise all share one entry in the map.
            if (e.key.empty()) return;
            break;
        }
        default:
            return;
    }
    // Read before e is moved into feed.
    bool pointerEvent = !e.isKey();
    feed(s, std::move(e), mousePos_, multiTouch_);
    if (pointerEvent) rebuildView();
}

// Button 0 is the primary pointer, be it mouse or finger. With none, find(-1) returns null, as no
// pointer has a negative id.
bool Input::getMouseButton(int button) {
    if (button == 1) return getKey(kMouseRight);
    if (button == 2) return getKey(kMouseMiddle);
    if (button != 0) return false;
    PointerRec* p = state().find(state().primaryId);
    return p && !p->ended();
}

bool Input::getMouseButtonDown(int button) {
    if (button == 1) return getKeyDown(kMouseRight);
    if (button == 2) return getKeyDown(kMouseMiddle);
    if (button != 0) return false;
    PointerRec* p = state().find(state().primaryId);
    return p && p->touch.phase == TouchPhase::Began;
}

// ended() covers Canceled too, so a canceled touch also reports button 0 as up.
bool Input::getMouseButtonUp(int button) {
    if (button == 1) return getKeyUp(kMouseRight);
    if (button == 2) return getKeyUp(kMouseMiddle);
    if (button != 0) return false;
    PointerRec* p = state().find(state().primaryId);
    return p && p->ended();
}

bool Input::getKey(std::string_view name) {
    return state().keyHeld(lower(name));
}

bool Input::getKeyDown(std::string_view name) {
    auto& keys = state().keys;
    // find rather than [], so asking about a key adds no entry for it.
    auto it = keys.find(lower(name));
    return it != keys.end() && it->second.down;
}

bool Input::getKeyUp(std::string_view name) {
    auto& keys = state().keys;
    auto it = keys.find(lower(name));
    return it != keys.end() && it->second.up;
}

bool Input::backPressed() {
    // "ac back" is SDL's lowered name for the Android back key.
    return getKeyDown("escape") || getKeyDown("ac back");
}

float Input::getAxis(std::string_view name) {
    State& s = state();
    auto it = s.axes.find(lower(name));
    if (it == s.axes.end()) return 0;
    // Easing waits until the first read, so key events fed since beginFrame already count. It
    // changes values only, so the iterator stays valid.
    s.tickAxes();
    return it->second.value;
}

float Input::getAxisRaw(std::string_view name) {
    State& s = state();
    auto it = s.axes.find(lower(name));
    if (it == s.axes.end()) return 0;
    // An injected value comes back as it is, so the result can be a fraction, while the keys alone
    // give -1, 0 or 1.
    if (it->second.injected != 0) return it->second.injected;
    return float(s.rawAxis(it->second));
}

bool Input::getButton(std::string_view name) {
    State& s = state();
    auto it = s.buttons.find(lower(name));
    return it != s.buttons.end() && s.buttonHeld(it->second);
}

// Looks at the button as a whole: pressing "w" while "space" already holds "jump" gives no second
// down.
bool Input::getButtonDown(std::string_view name) {
    State& s = state();
    auto it = s.buttons.find(lower(name));
    return it != s.buttons.end() && !it->second.heldAtFrameStart && s.buttonHeld(it->second);
}

// Letting go of one key while another still holds the button is no release either.
bool Input::getButtonUp(std::string_view name) {
    State& s = state();
    auto it = s.buttons.find(lower(name));
    return it != s.buttons.end() && it->second.heldAtFrameStart && !s.buttonHeld(it->second);
}

}  // namespace engine
