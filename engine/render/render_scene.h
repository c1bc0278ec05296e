#pragma once
// One frame of drawing for a scene: clear with the main camera's background, collect the
// active renderables (canvases as blocks, see renderable.h), sort, draw.
#include <vector>

namespace engine {

class Renderable;
class Renderer;
class Scene;

/// The renderables renderScene would draw, in draw order (a canvas root stands for its block).
/// Game thread only.
std::vector<Renderable*> collectRenderables(Scene& scene);
/// Same, into `out` (cleared first), so a caller can reuse its storage.
void collectRenderables(Scene& scene, std::vector<Renderable*>& out);

/// Draws one frame of `scene` with `renderer` (beginFrame ... endFrame). Game thread only.
void renderScene(Scene& scene, Renderer& renderer);

}  // namespace engine
