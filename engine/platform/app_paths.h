#pragma once
// Where the program keeps its files: the app data directory (flat: the game's cache) and the
// config directory (settings store and log). Set once at start from options or defaults.
#include <string>

namespace engine {

class AppPaths {
  public:
    /// The app data directory, without a trailing '/'. Files in it are addressed as
    /// dataDir() + "/" + name.
    static const std::string& dataDir() { return dataDir_; }
    static const std::string& configDir() { return configDir_; }
    /// Shipped read-only files (fonts, sounds, text resources).
    static const std::string& assetDir() { return assetDir_; }
    /// Sets and creates the directories (parents included). Returns false if one cannot be made.
    static bool setDataDir(const std::string& dir);
    static bool setConfigDir(const std::string& dir);
    static void setAssetDir(const std::string& dir) { assetDir_ = dir; }
    /// $XDG_DATA_HOME/kelime, or ~/.local/share/kelime.
    static std::string defaultDataDir();
    /// $XDG_CONFIG_HOME/kelime, or ~/.config/kelime.
    static std::string defaultConfigDir();
    /// Points the GL drivers' shader caches into `dir` (call before the video system starts):
    /// left alone they write under the account's home, outside the program's directories. A
    /// cache path or switch the user has set in the environment is kept.
    static void confineDriverCaches(const std::string& dir);
    /// A text resource shipped with the game (assets/text/NAME); empty if missing.
    static std::string textResource(const std::string& name);

  private:
    static inline std::string dataDir_;
    static inline std::string configDir_;
    static inline std::string assetDir_;
};

}  // namespace engine
