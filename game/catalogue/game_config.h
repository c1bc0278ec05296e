#pragma once
// Settings of this build and run that the program fills from its options and config file before
// the first scene opens. Process-wide; read on the game thread.
#include <cstdint>
#include <string>

namespace game {

struct GameConfig {
    /// The content server's base address, without a trailing '/'.
    std::string serverBaseUrl = "http://127.0.0.1:8080";
    /// The project's record key on the content server.
    std::string projectId = "kelime-demo";
    /// The connectivity probe: any address that answers 2xx when the network is up.
    std::string probeUrl = "https://connectivitycheck.gstatic.com/generate_204";
    /// The cloud speech service's base address for this run (the API key comes from the
    /// catalogue reply, never from here); empty: the settings value (settingsKey::speechBaseUri).
    std::string speechUrl;
    /// Seconds allowed to connect, and for a whole request, for the probe and the catalogue.
    double connectTimeoutSec = 10;
    double totalTimeoutSec = 30;
    /// Largest catalogue reply, downloaded media file and archive entry, in bytes; an archive
    /// may unpack to at most maxUnpackRatio times its own size. Over a limit is a failed download.
    std::int64_t maxCatalogueBytes = std::int64_t(64) << 20;
    std::int64_t maxMediaBytes = std::int64_t(32) << 20;
    std::int64_t maxEntryBytes = std::int64_t(64) << 20;
    double maxUnpackRatio = 100;
    /// Media and archive transfers have no total time: they fail when fewer than this many bytes
    /// per second arrive over totalTimeoutSec, so a stall ends and a slow transfer goes on.
    double lowSpeedBytesPerSec = 100;
    /// A project side-loaded from a folder (a USB stick, an SD card) in the static tree's
    /// layout: "replies/ID.first.json" and "archives/". Used by a first start with no network;
    /// empty: none.
    std::string importDir;
};

/// The process-wide configuration.
GameConfig& gameConfig();

}  // namespace game
