#pragma once
// What the bulk downloader puts into the start scene.

namespace game {

/// Adds the bulk downloader (its confirmation and download panels on the start scene's canvas,
/// above its waiting and warning panels) to every later build of the start scene. Call once, after
/// registerCatalogueScenes(). Game thread.
void registerBulkDownloadStartScenePart();

/// Offers the bulk download of the last catalogue reply's archives in the running scene: when
/// the scene has a bulk downloader and the reply names at least one archive, shows the
/// confirmation and returns true (the caller then does not open the menu); otherwise returns
/// false and changes nothing. Game thread.
bool offerBulkDownload();

}  // namespace game
