/*
 * Ties the program to the game: it registers the scenes, names the one to open first, copies
 * options onto the shared gameConfig() object and passes one frame of input to a scene's event
 * system. An option that is empty, zero or negative leaves the configured value as it was.
 */
#include "app/scenes.h"

#include <algorithm>
#include <cstdint>

#include "app/qa/qa_fixture.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/event_system.h"
#include "game/activities/kinds.h"
#include "game/cache/culture.h"
#include "game/cache/start_scene_parts.h"
#include "game/catalogue/game_config.h"
#include "game/catalogue/scenes.h"
#include "game/menu/menu_placeholder.h"
#include "game/menu/menu_scenes.h"
#include "game/speech/speech_scenes.h"

// Each game folder registers its scenes here with one call (add yours on its own line, in the
// order of building: catalogue, menu, activities).
void registerScenes() {
    qa::registerQaFixture();
    game::registerCatalogueScenes();
    game::registerCacheStartSceneParts();
    game::registerPlaceholderMenu();
    game::registerMenuScenes();
    game::registerActivityKinds();
    game::registerSpeechScenes();
}

std::string firstSceneName() {
    return game::kStartScene;
}

void applyGameOptions(const Options& opts) {
    auto& c = game::gameConfig();
    if (!opts.server.empty()) {
        c.serverBaseUrl = opts.server;
        // Drops trailing slashes but keeps at least one character: "host/api//" becomes
        // "host/api", while a lone "/" stays.
        while (c.serverBaseUrl.size() > 1 && c.serverBaseUrl.back() == '/')
            c.serverBaseUrl.pop_back();
    }
    if (!opts.projectId.empty()) c.projectId = opts.projectId;
    // Outside the condition and after the assignment, so the id in force is registered whether or
    // not an option replaced it.
    engine::log::addSecret(c.projectId);
    if (!opts.probeUrl.empty()) c.probeUrl = opts.probeUrl;
    if (!opts.speechUrl.empty()) c.speechUrl = opts.speechUrl;
    if (!opts.importDir.empty()) c.importDir = opts.importDir;
    if (opts.connectTimeoutSec > 0) c.connectTimeoutSec = opts.connectTimeoutSec;
    if (opts.requestTimeoutSec > 0) c.totalTimeoutSec = opts.requestTimeoutSec;
    // The cast cuts fractions: 0.5 gives 524288 bytes, but 0.0000001 gives 0, which the max below
    // raises to 1 so that a positive option never becomes a zero limit.
    auto mib = [](double v) { return std::int64_t(v * 1048576.0); };
    if (opts.maxCatalogueMiB > 0)
        c.maxCatalogueBytes = std::max<std::int64_t>(1, mib(opts.maxCatalogueMiB));
    if (opts.maxMediaMiB > 0) c.maxMediaBytes = std::max<std::int64_t>(1, mib(opts.maxMediaMiB));
    if (opts.maxEntryMiB > 0) c.maxEntryBytes = std::max<std::int64_t>(1, mib(opts.maxEntryMiB));
    if (opts.maxUnpackRatio > 0) c.maxUnpackRatio = opts.maxUnpackRatio;
    if (opts.lowSpeedLimit > 0) c.lowSpeedBytesPerSec = opts.lowSpeedLimit;
    // An unknown culture is only warned about; start-up goes on.
    if (!opts.culture.empty() && !game::setCulture(opts.culture))
        engine::log::warning("unknown culture \"" + opts.culture + "\"; keeping tr-TR");
}

void dispatchInput(engine::Scene& scene) {
    scene.service<engine::EventSystem>().process();
}
