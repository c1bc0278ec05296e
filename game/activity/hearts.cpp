/*
 * Keeps a count of lives in step with a row of heart icons. buildHearts() lays an empty heart
 * under each full one, stores handles to the full ones and resets the count; lose() then hides one
 * full heart at a time, which uncovers the empty one, and starts a burst there.
 */
#include "game/activity/hearts.h"

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/activity/effects.h"
#include "game/kit/art.h"

namespace game {

using engine::GameObject;
using engine::Image;

void Hearts::reset(int count) {
    left = count;
    for (auto& h : icons)
        if (GameObject* icon = h.get()) icon->show();
}

int Hearts::lose(engine::Scene& scene) {
    if (left <= 0) return left;
    --left;
    // The count may exceed the number of icons; such a heart is still lost, but nothing is hidden.
    // Going from 3 to 2 hides icon 2, the last of three.
    if (static_cast<size_t>(left) >= icons.size()) return left;
    GameObject* heart = icons[static_cast<size_t>(left)].get();
    if (!heart) return left;
    heart->hide();
    // A root object at the template's own scale, since the heart burst is sized in world units.
    spawnEffect(scene, burst, heart->transform().position(), nullptr, std::nullopt, burstLifeSec);
    return left;
}

GameObject& buildHearts(engine::Scene& scene, GameObject* parent, Hearts& hearts, int count,
                        const HeartNames& names, float side, float gap) {
    auto& row =
        engine::createUiObject(scene, names.row, parent, {count * side + (count - 1) * gap, side});
    // Centres the slots on the row: three hearts of side 88 and gap 14 start at -102, then stand
    // at 0 and 102.
    const float first = -(count - 1) * (side + gap) / 2;
    hearts.icons.clear();
    for (int i = 0; i < count; ++i) {
        const std::string index = std::to_string(names.firstIndex + i);
        auto& slot = engine::createUiObject(scene, names.slotPrefix + index, &row, {side, side});
        slot.transform().localPosition = {first + i * (side + gap), 0, 0};
        auto& empty = slot.addComponent<Image>();
        empty.setSprite(icon(scene, Icon::HeartEmpty, 128));
        empty.preserveAspect = true;
        empty.raycastTarget = false;
        auto& full = engine::createUiObject(scene, names.fullPrefix + index, &slot, {side, side});
        auto& img = full.addComponent<Image>();
        img.setSprite(emoji(scene, "red-heart", Icon::Heart, 128));
        img.preserveAspect = true;
        img.raycastTarget = false;
        hearts.icons.emplace_back(&full);
    }
    hearts.burst = heartBurstTemplate();
    hearts.reset(count);
    return row;
}

}  // namespace game
