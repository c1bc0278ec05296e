#pragma once
// Effect templates shared by the activity scenes. Each makes an object with a burst of particles
// that plays as soon as the object is created and removes itself when the burst is over.
//
// Units: one effect unit is one world unit at scale 1 when the effect is a root object, so under
// the canvas (10/1080 world units per reference unit) a local scale of 100 gives almost the same
// size. Effects meant for card-sized bursts (cardBurstTemplate, poofs) are drawn in reference
// units, so their effect scale is kReferenceUnit. spawnEffect applies the rule for any parent.
#include <optional>
#include <vector>

#include "engine/anim/particles.h"
#include "engine/core/scene.h"

namespace game {

/// Paper confetti shot upwards and fluttering down (the play button, the scoreboard).
engine::Template confettiTemplate();
/// A ring of golden star sparkles (a star lighting up).
engine::Template sparkleTemplate();
/// A small burst around a card or a picture, in reference units: green stars for a right
/// answer, soft red circles for a wrong one.
engine::Template cardBurstTemplate(bool right);
/// Red pieces flying out of a lost heart, in world units (a root effect).
engine::Template heartBurstTemplate();
/// Dust thrown up around a point, in reference units: a crate opening, a ball landing, a stone
/// support falling. Each kind gives its colours and how big and how many.
struct Dust {
    std::vector<engine::Color> palette;
    float size = 24;  // a particle's start size across, give or take a third
    int count = 16;
    float endSize = 0.4f;  // what a particle ends at, times its start size (above 1: puffs)
    float radius = 40;     // the particles start this far round the point
};
engine::Template dustTemplate(std::string name, const Dust& dust, int sortingOrder = 45);
/// Any burst from `settings`, named `name`, drawn at `sortingOrder` in its layer.
engine::Template burstTemplate(std::string name, engine::ParticleSettings settings,
                               int sortingOrder = 0);

/// Local scale of one effect unit under `parent`: 100 anywhere under a canvas, 1 as a root object
/// (or under a world object).
float effectUnit(const engine::GameObject* parent);
/// The effect scale of a template drawn in canvas reference units.
inline constexpr float kReferenceUnit = 0.01f;

/// A new effect from `tmpl` at the world `pos` under `parent` (null: a root object), at `scale`
/// effect units whatever the parent (nullopt: the template's own local scale), removed after
/// `lifeSec`. Null when the template is empty.
engine::GameObject* spawnEffect(engine::Scene& scene, const engine::Template& tmpl,
                                engine::Vec3 pos, engine::GameObject* parent,
                                std::optional<float> scale, double lifeSec);

}  // namespace game
