#pragma once
// Where the program keeps its files: the app data directory (flat: the game's cache), the config
// directory (settings store and log) and the read-only asset directory it ships with. Set once at
// start from options or defaults.
#include <string>
#include <vector>

namespace engine {

class AppPaths {
  public:
    /// The app data directory, without a trailing '/'. Files in it are addressed as
    /// dataDir() + "/" + name.
    static const std::string& dataDir() { return dataDir_; }
    static const std::string& configDir() { return configDir_; }
    /// Shipped read-only files (fonts, sounds, music, art, text resources): the directory set at
    /// start, else the one found beside the running executable (findAssetDir); "" when none.
    static const std::string& assetDir();
    /// assetDir() + "/" + relative, or "" when there is no asset directory.
    static std::string assetPath(const std::string& relative);
    /// Sets and creates the directories (parents included). Returns false if one cannot be made.
    static bool setDataDir(const std::string& dir);
    static bool setConfigDir(const std::string& dir);
    /// Points every asset lookup at `dir` (an option); "" goes back to the one found.
    static void setAssetDir(const std::string& dir);
    /// The program's name for its folders: the default data and config directories end in it,
    /// and an installed program finds its assets in share/NAME. Set once at start.
    static void setAppName(const std::string& name) { appName_ = name; }
    static const std::string& appName() { return appName_; }
    /// $XDG_DATA_HOME/NAME, or ~/.local/share/NAME ("app" when no name was set).
    static std::string defaultDataDir();
    /// $XDG_CONFIG_HOME/NAME, or ~/.config/NAME.
    static std::string defaultConfigDir();
    /// The asset directories looked at for a program in `exeDir`, in order: an installed layout
    /// (exeDir/../share/NAME, as a package puts it) then a folder beside the program
    /// (exeDir/assets, as a build tree or an unpacked bundle has it).
    static std::vector<std::string> assetDirCandidates(const std::string& exeDir);
    /// The first candidate that is a directory, or "".
    static std::string findAssetDir(const std::string& exeDir);
    /// The directory of the running executable, or "" when the platform does not tell.
    static std::string executableDir();
    /// A text resource shipped with the game (assets/text/NAME); empty if missing.
    static std::string textResource(const std::string& name);

  private:
    static inline std::string dataDir_;
    static inline std::string configDir_;
    static inline std::string assetDir_;
    static inline std::string appName_;
};

}  // namespace engine
