#pragma once
// The settings store: small int, float and text values by key, kept in one JSON file in the
// config directory and written whole (temporary file, then rename) on every change.
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

/// A key-value store persisted to one file. Until open() it lives in memory only. Thread-safe,
/// though the game uses it from the game thread.
class Settings {
  public:
    /// The process-wide store. The program opens it at start-up in the config directory.
    static Settings& instance();

    Settings() = default;
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    /// Loads the store from `path` (a missing file is an empty store) and writes every later
    /// change there. A file that is not a flat JSON object of texts and numbers is logged once,
    /// renamed to `path` + ".corrupt", and treated as empty; open() then returns false.
    bool open(const std::string& path);
    /// The file in use; empty while memory-only.
    const std::string& path() const { return path_; }

    /// The int under `key`, or `fallback` when absent or not an int.
    int getInt(const std::string& key, int fallback = 0) const;
    /// The number under `key` (an int reads as a float too), or `fallback`.
    float getFloat(const std::string& key, float fallback = 0.0f) const;
    /// The text under `key`, or `fallback` when absent or not text.
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    /// True when `key` holds a value of any type.
    bool has(const std::string& key) const;
    /// A copy of every value (a flat object), taken under the store's lock.
    nlohmann::json values() const;

    /// Store a value (replacing one of any type) and write the file; a value equal to the one
    /// held writes nothing. False when the file could not be written: the error is logged, the
    /// value is kept in memory and the old file stays (the next set tries again).
    bool setInt(const std::string& key, int value);
    bool setFloat(const std::string& key, float value);
    bool setString(const std::string& key, const std::string& value);
    /// Removes `key` (nothing if absent) and writes the file; false as for set.
    bool remove(const std::string& key);
    /// Removes every key and writes the file; false as for set.
    bool clear();

  private:
    bool persistLocked();
    bool keptLocked();

    mutable std::mutex mutex_;
    std::string path_;
    nlohmann::json values_ = nlohmann::json::object();
    bool unsaved_ = false;  // the last write failed: the file lags the values
};

}  // namespace engine
