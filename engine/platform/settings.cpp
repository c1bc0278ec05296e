#include "engine/platform/settings.h"

#include "engine/core/log.h"
#include "engine/platform/file_util.h"

namespace engine {

Settings& Settings::instance() {
    static Settings settings;
    return settings;
}

bool Settings::open(const std::string& path) {
    std::lock_guard lock(mutex_);
    path_ = path;
    values_ = nlohmann::json::object();
    auto text = readFile(path);
    if (!text) return true;
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
        values_ = std::move(parsed);
        return true;
    }
    std::string keep = path + ".corrupt";
    FileResult copy = writeFileAtomic(keep, *text);
    log::error("settings file " + path + " is not a JSON object; starting with no settings" +
               (copy ? " (the bad file is kept as " + keep + ")" : " (" + copy.error + ")"));
    return false;
}

int Settings::getInt(const std::string& key, int fallback) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_number_integer()) return fallback;
    auto v = it->get<std::int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return fallback;
    return int(v);
}

float Settings::getFloat(const std::string& key, float fallback) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_number()) return fallback;
    return it->get<float>();
}

std::string Settings::getString(const std::string& key, const std::string& fallback) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

bool Settings::has(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

bool Settings::setInt(const std::string& key, int value) {
    std::lock_guard lock(mutex_);
    values_[key] = value;
    return persistLocked();
}

bool Settings::setFloat(const std::string& key, float value) {
    std::lock_guard lock(mutex_);
    // Stored as a JSON float even when whole, so it reads back as a float and not as an int.
    values_[key] = nlohmann::json(double(value));
    return persistLocked();
}

bool Settings::setString(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    values_[key] = value;
    return persistLocked();
}

bool Settings::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_.erase(key);
    return persistLocked();
}

bool Settings::clear() {
    std::lock_guard lock(mutex_);
    values_ = nlohmann::json::object();
    return persistLocked();
}

bool Settings::persistLocked() {
    if (path_.empty()) return true;
    std::string text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    FileResult r = writeFileAtomic(path_, text + "\n");
    if (!r) log::error("settings not saved: " + r.error);
    return r.ok();
}

}  // namespace engine
