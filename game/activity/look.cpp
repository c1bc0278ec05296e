/*
 * Fills in the shared panel and button styles. Each call returns a fresh copy that the caller may
 * adjust, and fields not set here keep the defaults of PanelStyle.
 */
#include "game/activity/look.h"

namespace game::look {

engine::PanelStyle panelStyle(float radius) {
    engine::PanelStyle s;
    s.fill = panel;
    s.radius = radius;
    s.outlineWidth = 5;
    s.outline = ink;
    s.shadow = engine::Color(0, 0, 0, 0.18f);
    s.shadowOffset = {0, -10};
    s.shadowBlur = 18;
    return s;
}

// With no outline, the lip and shadow give the button its edge.
engine::PanelStyle buttonStyle(engine::Color face, engine::Color lip, float radius) {
    engine::PanelStyle s;
    s.fill = face;
    s.radius = radius;
    s.lipHeight = 8;
    s.lip = lip;
    s.outlineWidth = 0;
    s.shadow = engine::Color(0, 0, 0, 0.15f);
    s.shadowOffset = {0, -6};
    s.shadowBlur = 10;
    return s;
}

}  // namespace game::look
