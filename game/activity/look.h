#pragma once
// The colours and sizes every activity scene shares, so the ten scenes read as one game.
#include "engine/core/math.h"
#include "engine/render/shapes.h"

namespace game::look {

inline constexpr engine::Color skyTop = engine::Color::hex(0x7CC8FF);
inline constexpr engine::Color skyBottom = engine::Color::hex(0xE3F5FF);
inline constexpr engine::Color grass = engine::Color::hex(0x7ED957);
inline constexpr engine::Color grassDark = engine::Color::hex(0x5CC24A);
inline constexpr engine::Color panel = engine::Color::hex(0xFFF8E7);
inline constexpr engine::Color ink = engine::Color::hex(0x2B2D42);
inline constexpr engine::Color primary = engine::Color::hex(0xFF8A3D);
inline constexpr engine::Color primaryLip = engine::Color::hex(0xC85A17);
inline constexpr engine::Color success = engine::Color::hex(0x3CCB6B);
inline constexpr engine::Color successLip = engine::Color::hex(0x1E9E4A);
inline constexpr engine::Color accent = engine::Color::hex(0x8B5CF6);
inline constexpr engine::Color accentLip = engine::Color::hex(0x6D3FD1);
inline constexpr engine::Color star = engine::Color::hex(0xFFD23F);
inline constexpr engine::Color error = engine::Color::hex(0xFF5A5F);
inline constexpr engine::Color space = engine::Color::hex(0x1B2440);

/// A cream panel with an ink outline and a soft shadow.
engine::PanelStyle panelStyle(float radius = 36);
/// A rounded button face with its darker lip underneath.
engine::PanelStyle buttonStyle(engine::Color face, engine::Color lip, float radius = 28);

}  // namespace game::look
