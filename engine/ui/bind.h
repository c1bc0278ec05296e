#pragma once
// Binding a button's taps to an object that may go before the button does: the tap reaches
// the object only while it lives, so no tap ever runs on a destroyed object.
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/ui/button.h"

namespace engine {

/// On every tap of `button`, `fn(target)` while `target` lives (nothing once it is gone).
template <class T, class Fn>
auto bindClick(Button& button, T& target, Fn fn) {
    return button.onClick.add([h = Handle<T>(&target), fn = std::move(fn)] {
        if (T* t = h.get()) fn(*t);
    });
}

/// The same for an operation that takes an object (usually the pressed button's own object):
/// `fn(target, arg)` while both live.
template <class T, class Fn>
auto bindClick(Button& button, T& target, GameObject& arg, Fn fn) {
    return button.onClick.add(
        [h = Handle<T>(&target), a = Handle<GameObject>(&arg), fn = std::move(fn)] {
            if (T* t = h.get())
                if (GameObject* g = a.get()) fn(*t, *g);
        });
}

}  // namespace engine
