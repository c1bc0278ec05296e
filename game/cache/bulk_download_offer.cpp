/*
 * Connects the bulk downloader to the start scene through a function pointer and a scene part, and
 * later finds the component by its object's name in the active scene to start the offer.
 */
#include "game/cache/bulk_download_offer.h"

#include "engine/core/scene_manager.h"
#include "game/cache/bulk_downloader.h"
#include "game/catalogue/scenes.h"

namespace game {

void registerBulkDownloadStartScenePart() {
    firebaseController::offerBulkDownload = &offerBulkDownload;
    addStartScenePart([](engine::Scene& scene, engine::GameObject& canvas, firebaseController& fb) {
        addBulkDownload(scene, canvas, fb);
    });
}

bool offerBulkDownload() {
    const auto& r = firebaseController::response;
    if (!r || r->downloadFiles.empty()) return false;
    auto* scene = engine::SceneManager::active();
    // addBulkDownload() creates its object under this same name.
    auto* obj = scene ? scene->find("dataDownoad") : nullptr;
    auto* dd = obj ? obj->getComponent<dataDownoad>() : nullptr;
    if (!dd) return false;
    dd->downloadFiles();
    return true;
}

}  // namespace game
