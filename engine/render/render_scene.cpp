#include "engine/render/render_scene.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/render_context.h"
#include "engine/render/renderable.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

void collect(GameObject& obj, std::vector<Renderable*>& out) {
    if (!obj.activeSelf()) return;
    for (auto& comp : obj.components()) {
        auto* r = dynamic_cast<Renderable*>(comp.get());
        if (r && r->isCanvasRoot() && r->enabled() && !r->isDestroyed()) {
            // The canvas draws everything below it as one block.
            out.push_back(r);
            return;
        }
    }
    for (auto& comp : obj.components()) {
        auto* r = dynamic_cast<Renderable*>(comp.get());
        if (r && r->enabled() && !r->isDestroyed()) out.push_back(r);
    }
    for (GameObject* ch : obj.children()) collect(*ch, out);
}

}  // namespace

void collectRenderables(Scene& scene, std::vector<Renderable*>& out) {
    out.clear();
    for (GameObject* root : scene.roots()) collect(*root, out);
    std::stable_sort(out.begin(), out.end(), [](const Renderable* a, const Renderable* b) {
        if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
        return a->sortingOrder < b->sortingOrder;
    });
}

std::vector<Renderable*> collectRenderables(Scene& scene) {
    std::vector<Renderable*> out;
    collectRenderables(scene, out);
    return out;
}

namespace {

// Frames drawn of one scene, so its first can be told.
struct DrawnFrames : SceneService {
    uint64_t count = 0;
};

}  // namespace

void renderScene(Scene& scene, Renderer& renderer) {
    CameraView view = Camera::mainView(scene);
    renderer.beginFrame(view.backgroundColor);
    view.screenWidth = renderer.width();
    view.screenHeight = renderer.height();
    RenderContext ctx(renderer, view);
    static std::vector<Renderable*> items;  // reused: one frame at a time, game thread only
    collectRenderables(scene, items);
    for (Renderable* r : items) r->draw(ctx);
    items.clear();
    renderer.endFrame();
    // Once a new scene has drawn its first frame, the shapes and lines only the scene before it
    // drew are let go at once instead of after the usual age: both scenes' pictures would be
    // held together while the new one builds.
    // The log says when each scene is first on screen, which is what a start-up is timed to.
    if (scene.service<DrawnFrames>().count++ == 0) {
        renderer.shapeCache().dropUnused(0);
        renderer.textCache().dropUnused(0);
        log::info("on screen: " + scene.name());
    }
}

}  // namespace engine
