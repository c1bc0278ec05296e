/*
 * Lays out one screen from back to front and keeps no pointer to it, since the button's listener
 * captures nothing and just asks the scene manager for the menu.
 */
#include "game/activity/placeholder_scene.h"

#include <string>

#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/activity/activity_kind.h"
#include "game/catalogue/selection_state.h"
#include "game/kit/widgets.h"

namespace game {

void buildPlaceholderScene(engine::Scene& s, const ActivityKind& kind) {
    // The time scale is static state, so a value set by an earlier scene is put back to normal
    // here.
    engine::Time::setTimeScale(1);
    look::camera(s);
    auto& canvas = s.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    look::sky(s, canvas, "background");
    look::hills(s, canvas);
    auto& p = look::panel(s, "etkinlikPanel", &canvas, {1200, 560});
    // With no activity name selected the heading falls back to the code, which then shows twice.
    std::string name = DBMenager::csmsName.value_or(kind.code);
    look::label(s, "etkinlikAdi", &p.gameObject(), name, {1100, 120}, 72, {0, 170}).style.color =
        look::kAccent;
    look::label(s, "etkinlikKodu", &p.gameObject(), kind.code, {1100, 70}, 44, {0, 70});
    look::label(s, "bilgi", &p.gameObject(), "Bu etkinlik yakında oynanabilecek.", {1100, 90}, 44,
                {0, -30});
    auto& back = look::button(s, "anaMenu", &p.gameObject(), "Ana Menü", {420, 130}, {0, -180});
    back.onClick.add([] { engine::SceneManager::load("menu"); });
}

}  // namespace game
