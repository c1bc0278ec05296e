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
    return deg < 0 ? deg + 360.0f : deg;
}

std::string svgColor(engine::Color c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f),
                  int(c.b * 255 + 0.5f));
    return buf;
}

}  // namespace

engine::Vec3 BacgroundController::fittedScale(float halfHeight, int width, int height) {
    if (height <= 0) height = 1;  // a minimised window reports 0; keep the last sane shape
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

std::shared_ptr<engine::Texture> cloudySkyTexture(engine::Color top, engine::Color bottom) {
    // 512 x 256; each cloud near an edge is drawn again one tile width away so the seam matches.
    std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='512' height='256'>"
        "<defs><linearGradient id='g' x1='0' y1='0' x2='0' y2='1'>"
        "<stop offset='0' stop-color='" +
        svgColor(top) + "'/><stop offset='1' stop-color='" + svgColor(bottom) +
        "'/></linearGradient></defs><rect width='512' height='256' fill='url(#g)'/>"
        "<g fill='#FFFFFF' fill-opacity='0.85'>";
    struct Puff {
        float x, y, rx, ry;
    };
    const Puff puffs[] = {{70, 50, 46, 16},  {100, 40, 30, 20}, {300, 80, 56, 18},
                          {330, 66, 32, 22}, {490, 34, 40, 14}, {470, 26, 24, 16}};
    for (const Puff& p : puffs)
        for (float dx : {-512.0f, 0.0f, 512.0f}) {
            if (p.x + dx + p.rx < 0 || p.x + dx - p.rx > 512) continue;
            svg += "<ellipse cx='" + std::to_string(p.x + dx) + "' cy='" + std::to_string(p.y) +
                   "' rx='" + std::to_string(p.rx) + "' ry='" + std::to_string(p.ry) + "'/>";
        }
    svg += "</g></svg>";
    return engine::Texture::fromSvg(svg, 512);
}

}  // namespace game::decor
