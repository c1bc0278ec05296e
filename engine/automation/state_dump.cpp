/*
 * Builds a JSON picture of the running program, writes it to a file, and answers single questions
 * about an object, such as its screen position or shown text. stateDumpJson gathers the
 * engine-wide values first, then hands each live root to objectJson, which calls itself for the
 * children. The object helpers feed that tree and can also be called alone; where they measure an
 * object, a RectTransform wins over a SpriteRenderer. writeStateDump turns the result into text
 * and puts it in place by renaming. writeSettingValue goes the other way and puts a JSON value
 * into the store whose values the dump lists.
 */
#include "engine/automation/state_dump.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/anim/animator.h"
#include "engine/anim/line_renderer.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/application.h"
#include "engine/platform/screen.h"
#include "engine/platform/settings.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace engine {

using nlohmann::json;

namespace {

// Channels go out in the order r, g, b, a and are not passed through r3.
json color(Color c) {
    return json::array({c.r, c.g, c.b, c.a});
}

// Rounds to what a script can compare without float noise.
float r3(float v) {
    // For example 1.23456 becomes 1234.56, rounds to 1235 and comes back as 1.235.
    return std::round(v * 1000.0f) / 1000.0f;
}

}  // namespace

// A rect's own size is multiplied by the accumulated scale, and fabs keeps a mirrored object's
// size positive: 100 x 40 under scale (-2, 0.5) gives 200 x 20. Rotation does not enter into the
// rect case.
std::optional<Vec2> objectWorldSize(GameObject& obj) {
    if (auto* rt = obj.getComponent<RectTransform>()) {
        Vec2 size = rt->size();
        Vec2 scale = obj.transform().lossyScale();
        return Vec2{std::fabs(size.x * scale.x), std::fabs(size.y * scale.y)};
    }
    if (auto* sr = obj.getComponent<SpriteRenderer>()) {
        Rect b = sr->worldBounds();
        return Vec2{b.w, b.h};
    }
    return std::nullopt;
}

// Falls back in steps: rect centre, sprite bounds centre, then the bare transform position, so an
// object with nothing to show still yields a point.
std::optional<Vec2> objectScreenCenter(GameObject& obj) {
    CameraView view = Camera::mainView(obj.scene());
    Vec3 world = obj.transform().position();
    if (auto* rt = obj.getComponent<RectTransform>()) {
        Vec2 c = rt->worldCenter();
        // Only x and y are replaced; the depth stays the transform's, so the projection still sees
        // the object at its own z.
        world = {c.x, c.y, world.z};
    } else if (auto* sr = obj.getComponent<SpriteRenderer>()) {
        Rect b = sr->worldBounds();
        world = {b.x + b.w / 2, b.y + b.h / 2, world.z};
    }
    Vec3 s = view.worldToScreen(world);
    return Vec2{s.x, s.y};
}

// Projects four corners and takes the box around them. All four are needed, because on a turned
// rect any corner may be the outermost one.
std::optional<Rect> objectScreenRect(GameObject& obj) {
    CameraView view = Camera::mainView(obj.scene());
    Vec2 corners[4];
    if (auto* rt = obj.getComponent<RectTransform>()) {
        rt->worldCorners(corners);
    } else if (auto* sr = obj.getComponent<SpriteRenderer>()) {
        Rect b = sr->worldBounds();
        corners[0] = {b.x, b.y};
        corners[1] = {b.x, b.yMax()};
        corners[2] = {b.xMax(), b.yMax()};
        corners[3] = {b.xMax(), b.y};
    } else {
        return std::nullopt;
    }
    // The limits start inverted and far out, so the first corner replaces all four of them.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vec2 c : corners) {
        Vec3 s = view.worldToScreen({c.x, c.y, 0});
        x0 = std::min(x0, s.x);
        y0 = std::min(y0, s.y);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
    }
    // Corners spanning x 10 to 90 and y 20 to 60 give {10, 20, 80, 40}.
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// Looks at this object only: a label held by a child is reported on the child, not on its parent.
std::optional<std::string> objectText(GameObject& obj) {
    if (auto* t = obj.getComponent<Text>()) return t->plainText();
    return std::nullopt;
}

// Keys that depend on a component are left out when it is missing, so a reader must test for them
// rather than expect null.
json objectJson(GameObject& obj) {
    json j;
    j["name"] = obj.name;
    j["tag"] = obj.tag;
    j["layer"] = obj.layer;
    j["active"] = obj.activeInHierarchy();
    j["activeSelf"] = obj.activeSelf();  // shown by itself, though a hidden parent may hide it
    Vec3 p = obj.transform().position();
    j["position"] = json::array({r3(p.x), r3(p.y), r3(p.z)});
    if (auto c = objectScreenCenter(obj))
        j["screen"] = json::array({std::round(c->x), std::round(c->y)});
    if (auto s = objectWorldSize(obj)) j["size"] = json::array({r3(s->x), r3(s->y)});
    if (auto r = objectScreenRect(obj))
        j["screenRect"] = json::array({r3(r->x), r3(r->y), r3(r->w), r3(r->h)});
    if (auto t = objectText(obj)) j["text"] = *t;
    if (auto* sr = obj.getComponent<SpriteRenderer>()) {
        if (sr->sprite) j["sprite"] = sr->sprite->name;
        j["color"] = color(sr->color);
    }
    // Runs after the sprite block and uses the same keys, so an Image overrides a SpriteRenderer
    // on the same object. A Text's colour is taken only when there is no Image.
    if (auto* img = obj.getComponent<Image>()) {
        if (img->sprite) j["sprite"] = img->sprite->name;
        j["color"] = color(img->color);
    } else if (auto* t = obj.getComponent<Text>()) {
        j["color"] = color(t->color);
    }
    if (auto* b = obj.getComponent<Button>()) j["interactable"] = b->interactable();
    // An AudioSource that has no clip and has never played one adds nothing to the dump.
    if (auto* src = obj.getComponent<AudioSource>();
        src && (src->clip() || src->player().lastClip())) {
        // Keeps what follows the last slash: "a/b/c.wav" becomes "c.wav", and a name without a
        // slash stays whole.
        auto fileName = [](const std::string& clip) {
            auto slash = clip.find_last_of('/');
            return slash == std::string::npos ? clip : clip.substr(slash + 1);
        };
        // The clip name is empty when the source has only a last played clip.
        json a = {{"clip", src->clip() ? fileName(src->clip()->name()) : ""},
                  {"playing", src->isPlaying()}};
        if (src->isQueued()) a["queued"] = true;
        // A missing role means Effect, just as a missing "queued" means not queued.
        if (src->role() != AudioRole::Effect)
            a["role"] = src->role() == AudioRole::Voice ? "voice" : "music";
        if (src->role() == AudioRole::Music) a["volume"] = r3(src->player().effectiveVolume());
        // One-shots leave no main clip behind: the last clip started tells a script what sounded.
        if (const auto& last = src->player().lastClip())
            a["last"] = {{"clip", fileName(last->name())},
                         {"time", r3(float(src->player().lastPlayedAt()))},
                         {"realtime", r3(float(src->player().lastPlayedRealtime()))}};
        j["audio"] = std::move(a);
    }
    if (auto* a = obj.getComponent<Animator>())
        j["animator"] = {{"state", a->currentState()}, {"time", r3(a->normalizedTime())}};
    if (auto* sl = obj.getComponent<Slider>()) {
        j["slider"] = {{"value", sl->value()}, {"min", sl->minValue()}, {"max", sl->maxValue()}};
    }
    if (auto* line = obj.getComponent<LineRenderer>()) {
        json pts = json::array();
        for (int i = 0; i < line->positionCount(); ++i) {
            const Vec2 p = line->worldPoint(i);
            pts.push_back(json::array({r3(p.x), r3(p.y)}));
        }
        j["line"] = {{"enabled", line->enabled()}, {"points", std::move(pts)}};
    }
    // A leaf gets no "children" key, while a parent whose children are all destroyed gets an empty
    // array.
    if (obj.childCount() > 0) {
        json kids = json::array();
        for (auto* ch : obj.children())
            if (!ch->isDestroyed()) kids.push_back(objectJson(*ch));
        j["children"] = std::move(kids);
    }
    return j;
}

// Works without an active scene: the name is then empty and the object list is an empty array,
// while the other values are still filled in.
json stateDumpJson() {
    json d;
    Scene* scene = SceneManager::active();
    d["scene"] = scene ? scene->name() : "";
    d["time"] = Time::time();
    d["realtime"] = Time::realtime();
    d["frame"] = Time::frameCount();
    d["timeScale"] = Time::timeScale();
    // The frame scripts measure positions in, and how it sits in the window.
    const PixelRect vp = Screen::viewport();
    d["screen"] = {{"width", Screen::width()},
                   {"height", Screen::height()},
                   {"output", json::array({Screen::outputWidth(), Screen::outputHeight()})},
                   {"viewport", json::array({vp.x, vp.y, vp.w, vp.h})},
                   {"focused", !Application::paused()}};
    // The store's own values: what the game reads, whatever the file on disk holds.
    d["settings"] = Settings::instance().values();
    json files = json::array();
    // With an error code, a directory that can't be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    std::vector<std::pair<std::string, uintmax_t>> list;
    for (auto& e : std::filesystem::directory_iterator(AppPaths::dataDir(), ec))
        if (e.is_regular_file(ec)) list.emplace_back(e.path().filename().string(), e.file_size(ec));
    // Directory order is unspecified; sorting by name keeps two dumps comparable.
    std::sort(list.begin(), list.end());
    for (auto& [n, s] : list) files.push_back({{"name", n}, {"size", s}});
    d["dataDir"] = std::move(files);
    // Without a current renderer, both "caches" and "textures" are absent.
    if (Renderer* r = Renderer::current()) {
        // What drawing keeps between frames, against the budgets that bound it.
        auto cache = [](size_t entries, size_t bytes, size_t budget) {
            return json{{"entries", entries}, {"bytes", bytes}, {"budget", budget}};
        };
        d["caches"] = {
            {"shapes",
             cache(r->shapeCache().size(), r->shapeCache().bytes(), r->shapeCache().budget())},
            {"text", cache(r->textCache().size(), r->textCache().bytes(), r->textCache().budget())},
            {"glyphs", cache(GlyphCache::instance().size(), GlyphCache::instance().bytes(),
                             GlyphCache::instance().budget())}};
        // Every texture alive, the caches' and the pictures' together (no budget of its own).
        d["textures"] = {{"entries", Texture::liveCount()}, {"bytes", Texture::liveBytes()}};
    }
    // Decoded sounds alive (clips are kept in the mixer's format, 4 bytes a frame).
    d["sounds"] = {{"entries", AudioClip::liveCount()}, {"bytes", AudioClip::liveBytes()}};
    json objs = json::array();
    if (scene)
        for (auto* r : scene->roots())
            if (!r->isDestroyed()) objs.push_back(objectJson(*r));
    d["objects"] = std::move(objs);
    return d;
}

bool writeStateDump(const std::string& path, std::string& error) {
    // The text is complete before any file is opened, so a failure while building it leaves the
    // disk untouched.
    std::string text = stateDumpJson().dump(1);
    std::string tmp = path + ".tmp";
    {
        // The enclosing block ends the stream's life, which flushes and closes the temporary file
        // before it is renamed.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out || !(out << text << '\n')) {
            error = "cannot write " + tmp;
            return false;
        }
    }
    std::error_code ec;
    // The temporary file sits beside its target, so "out.json.tmp" replaces an older "out.json" by
    // name, and a script waiting for that path does not meet a half-written dump.
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        error = "cannot rename " + tmp + " to " + path + ": " + ec.message();
        return false;
    }
    return true;
}

// The JSON type picks the setter, so 3 is stored as an int but 3.0 as a float.
bool writeSettingValue(const std::string& key, const json& value, std::string& error) {
    bool ok = false;
    if (value.is_number_integer())
        ok = Settings::instance().setInt(key, value.get<int>());
    else if (value.is_number_float())
        ok = Settings::instance().setFloat(key, value.get<float>());
    else if (value.is_string())
        ok = Settings::instance().setString(key, value.get<std::string>());
    else {
        // Booleans end up here as well as null, arrays and objects, since JSON true does not count
        // as a number.
        error = "only ints, numbers and texts can be stored";
        return false;
    }
    if (!ok) error = "the settings file could not be written";
    return ok;
}

}  // namespace engine
