#pragma once
// The state dump of the QA interface (format in the README) and the object facts scripts need.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/render/render_types.h"

namespace engine {

class GameObject;
class Scene;

/// The whole dump of the active scene: scene name, game time, time scale, settings, the app data
/// directory's files and the object tree.
nlohmann::json stateDumpJson();
/// One object and its subtree as dumped.
nlohmann::json objectJson(GameObject& obj);
/// Writes stateDumpJson() to `path` (whole, then renamed). False with `error` on failure.
bool writeStateDump(const std::string& path, std::string& error);
/// Where a tap on `obj` lands: the centre of its UI rect, or of its sprite or collider, else its
/// position; in screen pixels. Empty when the object is not under a camera view.
std::optional<Vec2> objectScreenCenter(GameObject& obj);
/// Size in world units of what the object shows (UI rect, sprite), if anything.
std::optional<Vec2> objectWorldSize(GameObject& obj);
/// The screen pixels an object covers (UI rect or sprite bounds, turned and scaled), as the
/// bounding box x, y (top-left), width, height in frame pixels; none without a rect or sprite.
std::optional<Rect> objectScreenRect(GameObject& obj);
/// The text the object shows (its Text component), if it has one.
std::optional<std::string> objectText(GameObject& obj);
/// Writes a settings value as the game would: an integer as an int, a text as a text.
bool writeSettingValue(const std::string& key, const nlohmann::json& value, std::string& error);

}  // namespace engine
