#pragma once
// The game's flat look for code-built screens: cream panels with an ink outline, rounded buttons
// with a lip, Andika labels, the sky. Builders only (game thread).
#include <string>

#include "engine/core/math.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Scene;
class Slider;
class Text;
}  // namespace engine

namespace game::look {

inline constexpr engine::Color kInk = engine::Color::hex(0x2B2D42);
inline constexpr engine::Color kPanel = engine::Color::hex(0xFFF8E7);
inline constexpr engine::Color kPrimary = engine::Color::hex(0xFF8A3D);
inline constexpr engine::Color kPrimaryLip = engine::Color::hex(0xC85A17);
inline constexpr engine::Color kSuccess = engine::Color::hex(0x3CCB6B);
inline constexpr engine::Color kSuccessLip = engine::Color::hex(0x1E9E4A);
inline constexpr engine::Color kAccent = engine::Color::hex(0x8B5CF6);
inline constexpr engine::Color kAccentLip = engine::Color::hex(0x6A3FD0);
inline constexpr engine::Color kError = engine::Color::hex(0xFF5A5F);
inline constexpr engine::Color kErrorLip = engine::Color::hex(0xC7383D);
inline constexpr engine::Color kStar = engine::Color::hex(0xFFD23F);

/// A UI object `name` under `parent` of `size` reference units at `pos` from the parent's centre.
engine::GameObject& uiObject(engine::Scene& scene, const std::string& name,
                             engine::GameObject* parent, engine::Vec2 size,
                             engine::Vec2 pos = {0, 0});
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

}  // namespace game::look
