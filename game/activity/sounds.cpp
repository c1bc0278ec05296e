/*
 * Each helper builds a relative path and hands it to assetSound, whose process-wide map, keyed by
 * full path, keeps every clip for the rest of the run.
 */
#include "game/activity/sounds.h"

#include <map>

#include "engine/core/log.h"
#include "engine/platform/app_paths.h"

namespace game {

std::shared_ptr<engine::AudioClip> assetSound(const std::string& relativePath) {
    // A failed name is remembered too, so a missing file is logged once.
    static std::map<std::string, std::shared_ptr<engine::AudioClip>> clips;
    const std::string path = engine::AppPaths::assetPath(relativePath);
    if (auto it = clips.find(path); it != clips.end()) return it->second;
    std::string error;
    auto clip = engine::AudioClip::loadFile(path, error);
    if (!clip) engine::log::warning("sound " + path + ": " + error);
    // May store null, so a file that appears after a failed load stays silent until restart.
    clips[path] = clip;
    return clip;
}

// `name` has no extension: "tap" loads sfx/tap.mp3, while voice() takes the full file name.
std::shared_ptr<engine::AudioClip> sfx(const std::string& name) {
    return assetSound("sfx/" + name + ".mp3");
}

std::shared_ptr<engine::AudioClip> themeMusic() {
    return assetSound("music/theme.mp3");
}

std::shared_ptr<engine::AudioClip> voice(const std::string& fileName) {
    return assetSound("voice/" + fileName);
}

}  // namespace game
