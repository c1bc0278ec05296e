/*
 * Gives scene objects small motions, relays presses on them, and draws a cloud picture fit for
 * scrolling. The start methods take what is needed once: the background is sized to the camera
 * view, and the slider fetches its renderer and that renderer's offset. Each update then moves one
 * value by a speed times the frame's time, so the pace does not depend on the frame rate.
 */
#include "game/decor/decor.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/anim/tiled_texture_renderer.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"

namespace game::decor {

namespace {

// Keeps an angle in [0, 360) so a prop spinning for hours keeps its float precision.
float wrapDegrees(float deg) {
    deg = std::fmod(deg, 360.0f);
    // fmod keeps the sign of its input, so a prop turning backwards needs the shift: -10 becomes
    // 350, while 725 has already come down to 5.
    return deg < 0 ? deg + 360.0f : deg;
}

std::string svgColor(engine::Color c) {
    // Eight bytes hold '#', six hex digits and the terminator, which requires channels within 0 to
    // 1. Adding 0.5 rounds to the nearest step: 0.5 gives 128, written 80.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f),
                  int(c.b * 255 + 0.5f));
    return buf;
}

}  // namespace

engine::Vec3 BacgroundController::fittedScale(float halfHeight, int width, int height) {
    if (height <= 0) height = 1;  // a minimised window reports 0; keep the last sane shape
    // A half-height of 5 on a 1920 x 1080 screen gives about 17.78 by 10.
    return {2 * halfHeight * float(width) / float(height), 2 * halfHeight, 5};
}

void BacgroundController::start() {
    const float s = engine::Camera::main(scene()).orthographicSize;
    transform().localScale = fittedScale(s, engine::Screen::width(), engine::Screen::height());
}

void BackgroundSlider::start() {
    material = gameObject().getComponent<engine::TiledTextureRenderer>();
    if (material) offset = material->textureOffset;
}

void BackgroundSlider::update() {
    if (!material) return;
    offset.x += speed * engine::Time::deltaTime();
    material->textureOffset = offset;
}

void RotateAnim::update() {
    auto& t = transform();
    t.localRotationZ = wrapDegrees(t.localRotationZ + speed * engine::Time::deltaTime());
}

void rotate::update() {
    auto& t = transform();
    t.localRotationY =
        wrapDegrees(t.localRotationY + kDegreesPerSecond * engine::Time::deltaTime());
}

void ClickHandler::onPointerDown(const engine::PointerEvent&) {
    engine::log::info("Down");
    if (downEvent) downEvent();
}

void ClickHandler::onPointerUp(const engine::PointerEvent&) {
    engine::log::info("Up");
    if (upEvent) upEvent();
}

std::shared_ptr<engine::Texture> cloudBandTexture(engine::Color cloud) {
    // 512 x 256 on a clear ground; each puff near an edge is drawn again one tile width away so
    // the seam matches.
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='512' height='256'><g fill='" +
                      svgColor(cloud) + "' fill-opacity='" + std::to_string(cloud.a) + "'>";
    struct Puff {
        float x, y, rx, ry;
    };
    const Puff puffs[] = {{70, 120, 70, 30},  {110, 96, 46, 38},  {40, 110, 34, 24},
                          {300, 170, 84, 30}, {340, 146, 48, 40}, {270, 158, 36, 26},
                          {480, 70, 60, 24},  {510, 52, 34, 28}};
    for (const Puff& p : puffs)
        for (float dx : {-512.0f, 0.0f, 512.0f}) {
            // The puff at x 480 with rx 60 reaches 540, past the right edge; its copy at -32
            // covers the left edge up to 28, while the copy at 992 is skipped.
            if (p.x + dx + p.rx < 0 || p.x + dx - p.rx > 512) continue;
            svg += "<ellipse cx='" + std::to_string(p.x + dx) + "' cy='" + std::to_string(p.y) +
                   "' rx='" + std::to_string(p.rx) + "' ry='" + std::to_string(p.ry) + "'/>";
        }
    svg += "</g></svg>";
    return engine::Texture::fromSvg(svg, 512);
}

}  // namespace game::decor
