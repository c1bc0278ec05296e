#pragma once
// The game's own sounds, shipped in assets/: effects (assets/sfx), the theme (assets/music) and
// the tutorial voices (assets/voice). Decoded once per process and shared. Game thread.
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"

namespace game {

/// Effect names: "right", "wrong", "tap", "whoosh", "pop", "jump", "confetti", "star", "levelup".
std::shared_ptr<engine::AudioClip> sfx(const std::string& name);
/// The looping theme of the activity scenes.
std::shared_ptr<engine::AudioClip> themeMusic();
/// A tutorial voice file under assets/voice ("tutorialKart-1.mp3"); null (logged) if missing.
std::shared_ptr<engine::AudioClip> voice(const std::string& fileName);
/// Any shipped sound by its path under the asset directory; null (logged) if it does not load.
std::shared_ptr<engine::AudioClip> assetSound(const std::string& relativePath);

}  // namespace game
