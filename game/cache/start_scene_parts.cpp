/*
 * Registers a start-scene builder that creates the keeper of the update records and hands it to
 * the catalogue object.
 */
#include "game/cache/start_scene_parts.h"

#include "game/cache/update_records.h"
#include "game/catalogue/scenes.h"

namespace game {

void registerCacheStartSceneParts() {
    addStartScenePart([](engine::Scene& scene, engine::GameObject&, firebaseController& fb) {
        auto& obj = scene.createObject("lastUpdate");
        fb.lastUpdate = &obj.addComponent<csmsLastUpdateController>();
    });
}

}  // namespace game
