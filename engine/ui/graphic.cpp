/*
 * Keeps enabled graphics listed in their object's RectTransform, whose list holds plain pointers
 * and so must lose a graphic when it is disabled.
 */
#include "engine/ui/graphic.h"

#include <algorithm>

#include "engine/ui/rect_transform.h"

namespace engine {

RectTransform& Graphic::rectTransform() {
    RectTransform& rt = RectTransform::of(gameObject());
    // A graphic enabled before its object had a RectTransform could not list itself then, so it
    // does here, at most once.
    if (isActiveAndEnabled() &&
        std::find(rt.graphics_.begin(), rt.graphics_.end(), this) == rt.graphics_.end())
        rt.graphics_.push_back(this);
    return rt;
}

RectTransform* Graphic::findRectTransform() const {
    return RectTransform::find(gameObject());
}

void Graphic::onEnable() {
    if (RectTransform* rt = findRectTransform())
        if (std::find(rt->graphics_.begin(), rt->graphics_.end(), this) == rt->graphics_.end())
            rt->graphics_.push_back(this);
}

void Graphic::onDisable() {
    if (RectTransform* rt = findRectTransform()) std::erase(rt->graphics_, this);
}

}  // namespace engine
