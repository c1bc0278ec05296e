#pragma once
// Command-line options of kelime. Defaults come from the build, then from kelime.conf in the
// config directory, then from the command line (last wins).
#include <optional>
#include <string>
#include <vector>

struct Options {
    std::string dataDir;
    std::string configDir;
    std::string assetDir;
    std::string server;
    std::string projectId;
    std::string probeUrl;
    std::string speechUrl;
    std::string scene;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool headless = false;
    std::optional<unsigned long long> seed;
    std::string script;
    std::string dump;
    std::string screenshot;
    std::string logFile;
    long long frames = -1;
    double seconds = -1;
    std::string micFile;
    std::string culture;
    double connectTimeoutSec = -1;
    double requestTimeoutSec = -1;
    /// Download limits (MiB, a ratio, bytes per second); -1 keeps the build's defaults.
    double maxCatalogueMiB = -1;
    double maxMediaMiB = -1;
    double maxEntryMiB = -1;
    double maxUnpackRatio = -1;
    double lowSpeedLimit = -1;
    bool help = false;
    /// Long names of the options given on the command line (the config file does not override
    /// them).
    std::vector<std::string> given;
};

/// Parses argv. Returns an error text for bad usage ("" when fine).
std::string parseOptions(int argc, char** argv, Options& out);
/// Applies "key = value" lines of a config file to the options not given on the command line.
/// Unknown keys are reported in `warnings`; lines starting with '#' are comments.
void applyConfigFile(const std::string& text, Options& opts,
                     const std::vector<std::string>& givenOnCommandLine,
                     std::vector<std::string>& warnings);
/// The usage text printed by --help and on bad usage.
const char* usageText();
