#include "app/scenes.h"

#include "engine/automation/qa_fixture.h"
#include "engine/core/scene.h"
#include "engine/ui/event_system.h"

// Each game folder registers its scenes here with one call (add yours on its own line, in the
// order of building: catalogue, menu, activities).
void registerScenes() { engine::registerQaFixture(); }

std::string firstSceneName() { return "qaFixture"; }

void applyGameOptions(const Options&) {}

void dispatchInput(engine::Scene& scene) { scene.service<engine::EventSystem>().process(); }
