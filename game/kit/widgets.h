#pragma once
// The one widget kit of the game: cream panels with an ink outline, rounded buttons with a lip,
// Andika labels, gauges and the sky, for every scene. Builders only (game thread).
#include <string>

#include "engine/core/math.h"
#include "engine/render/shapes.h"
#include "game/kit/palette.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Scene;
class Slider;
class Text;
}  // namespace engine

namespace game::look {

/// A UI object `name` under `parent` of `size` reference units at `pos` from the parent's centre.
engine::GameObject& uiObject(engine::Scene& scene, const std::string& name,
                             engine::GameObject* parent, engine::Vec2 size,
                             engine::Vec2 pos = {0, 0});
/// The scene's main camera ("Main Camera"), 10 units back.
engine::GameObject& camera(engine::Scene& scene);
/// A UI object `name` under `parent` stretched over the whole of it.
engine::GameObject& stretch(engine::Scene& scene, const std::string& name,
                            engine::GameObject* parent);
/// The two grass hills along the bottom of the menu's screens.
void hills(engine::Scene& scene, engine::GameObject& canvas);
/// A full-size sky gradient behind everything of `canvas`.
engine::Image& sky(engine::Scene& scene, engine::GameObject& canvas, const std::string& name);
/// A cream panel with an ink outline and a soft shadow.
engine::Image& panel(engine::Scene& scene, const std::string& name, engine::GameObject* parent,
                     engine::Vec2 size, engine::Vec2 pos = {0, 0});
/// A label filling `size`, Andika Bold at `fontSize` reference units, ink, centred.
engine::Text& label(engine::Scene& scene, const std::string& name, engine::GameObject* parent,
                    const std::string& text, engine::Vec2 size, float fontSize,
                    engine::Vec2 pos = {0, 0});
/// A rounded button with an 8-unit lip and a centred label as its first child ("label").
engine::Button& button(engine::Scene& scene, const std::string& name, engine::GameObject* parent,
                       const std::string& text, engine::Vec2 size, engine::Vec2 pos = {0, 0},
                       engine::Color fill = kPrimary, engine::Color lip = kPrimaryLip,
                       float fontSize = 40);
/// A gauge: a rounded track with a fill image that the slider drives (not interactable).
engine::Slider& bar(engine::Scene& scene, const std::string& name, engine::GameObject* parent,
                    engine::Vec2 size, engine::Vec2 pos, engine::Image** fillOut = nullptr);

/// The style of a cream panel with an ink outline and a soft shadow (activity boards).
engine::PanelStyle panelStyle(float radius = 36);
/// The style of a rounded button face with its darker lip underneath (activity buttons).
engine::PanelStyle buttonStyle(engine::Color face, engine::Color lip, float radius = 28);

}  // namespace game::look
