#pragma once
// The one palette of the game: every scene (start, menu, loading, activities) takes its colours
// from here, so the screens read as one game.
#include "engine/core/math.h"

namespace game::look {

inline constexpr engine::Color kSkyTop = engine::Color::hex(0x7CC8FF);
inline constexpr engine::Color kSkyBottom = engine::Color::hex(0xE3F5FF);
inline constexpr engine::Color kGrass = engine::Color::hex(0x7ED957);
inline constexpr engine::Color kGrassDark = engine::Color::hex(0x5CC24A);
inline constexpr engine::Color kPanel = engine::Color::hex(0xFFF8E7);
inline constexpr engine::Color kInk = engine::Color::hex(0x2B2D42);
inline constexpr engine::Color kPrimary = engine::Color::hex(0xFF8A3D);
inline constexpr engine::Color kPrimaryLip = engine::Color::hex(0xC85A17);
inline constexpr engine::Color kSuccess = engine::Color::hex(0x3CCB6B);
inline constexpr engine::Color kSuccessLip = engine::Color::hex(0x1E9E4A);
inline constexpr engine::Color kAccent = engine::Color::hex(0x8B5CF6);
inline constexpr engine::Color kAccentLip = engine::Color::hex(0x6D3FD1);
inline constexpr engine::Color kStar = engine::Color::hex(0xFFD23F);
inline constexpr engine::Color kError = engine::Color::hex(0xFF5A5F);
inline constexpr engine::Color kErrorLip = engine::Color::hex(0xC7383D);
inline constexpr engine::Color kSpace = engine::Color::hex(0x1B2440);
/// The empty track of a gauge.
inline constexpr engine::Color kTrack = engine::Color::hex(0xE8DFC9);

}  // namespace game::look
