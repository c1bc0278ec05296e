#include "engine/ui/graphic.h"

#include "engine/ui/rect_transform.h"

namespace engine {

RectTransform& Graphic::rectTransform() { return RectTransform::of(gameObject()); }

RectTransform* Graphic::findRectTransform() const { return gameObject().getComponent<RectTransform>(); }

}  // namespace engine
