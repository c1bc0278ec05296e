/*
 * Holds settings as one flat JSON object in memory and rewrites the file when a change needs
 * saving. open() sets the path and replaces the held values; getters look up a key and fall back
 * when its type does not fit. Setters first compare with the held value, then end in
 * persistLocked() or keptLocked(). Those two expect mutex_ to be held already, since std::mutex
 * cannot be locked twice by one thread. unsaved_ carries a failed write over to the next change.
 */
#include "engine/platform/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/json/json_depth.h"
#include "engine/platform/file_util.h"

namespace engine {

// Built on the first call, which C++ guarantees happens once even when threads race for it.
Settings& Settings::instance() {
    static Settings settings;
    return settings;
}

namespace {

// The store only ever holds flat texts and numbers; anything else was not written by it.
bool isFlatStore(const nlohmann::json& v, std::string& why) {
    // The texts in why follow the path in open()'s log line, so they start with a verb.
    if (!v.is_object()) {
        why = "is not a JSON object";
        return false;
    }
    for (const auto& [key, value] : v.items()) {
        // One boolean, null, array or nested object rejects the whole file, not just its key.
        if (!value.is_string() && !value.is_number()) {
            why = "holds a value other than a text or a number under \"" + key + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace

bool Settings::open(const std::string& path) {
    std::lock_guard lock(mutex_);
    // Set before reading, so later changes are saved here even when the file is missing or
    // rejected.
    path_ = path;
    values_ = nlohmann::json::object();
    unsaved_ = false;
    auto text = readFile(path);
    if (!text) return true;
    std::string why;
    auto parsed = json::parseLimited(*text, &why);
    if (parsed.is_discarded())
        why = "is not JSON (" + why + ")";
    else if (isFlatStore(parsed, why)) {
        values_ = std::move(parsed);
        return true;
    }
    text.reset();
    std::string keep = path + ".corrupt";
    bool kept = std::rename(path.c_str(), keep.c_str()) == 0;
    log::error("settings file " + path + " " + why + "; starting with no settings" +
               (kept ? " (the bad file is kept as " + keep + ")"
                     : " (it could not be set aside: " + std::string(std::strerror(errno)) + ")"));
    return false;
}

int Settings::getInt(const std::string& key, int fallback) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_number_integer()) return fallback;
    auto v = it->get<std::int64_t>();
    // A wider number gives the fallback instead of a cut-off value: 3000000000 is above INT32_MAX.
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

nlohmann::json Settings::values() const {
    std::lock_guard lock(mutex_);
    return values_;
}

bool Settings::has(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

bool Settings::setInt(const std::string& key, int value) {
    std::lock_guard lock(mutex_);
    // The type test matters: a held 5.0 equals 5 but is a float, which getInt() would refuse, so
    // it is replaced.
    if (auto it = values_.find(key);
        it != values_.end() && it->is_number_integer() && it->get<std::int64_t>() == value)
        return keptLocked();
    values_[key] = value;
    return persistLocked();
}

bool Settings::setFloat(const std::string& key, float value) {
    std::lock_guard lock(mutex_);
    // Widening a float to double is exact, so the same float matches what an earlier call stored.
    if (auto it = values_.find(key);
        it != values_.end() && it->is_number_float() && it->get<double>() == double(value))
        return keptLocked();
    // Stored as a JSON float even when whole, so it reads back as a float and not as an int.
    values_[key] = nlohmann::json(double(value));
    return persistLocked();
}

bool Settings::setString(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    if (auto it = values_.find(key);
        it != values_.end() && it->is_string() && it->get_ref<const std::string&>() == value)
        return keptLocked();
    values_[key] = value;
    return persistLocked();
}

bool Settings::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (!values_.contains(key)) return keptLocked();
    values_.erase(key);
    return persistLocked();
}

bool Settings::clear() {
    std::lock_guard lock(mutex_);
    values_ = nlohmann::json::object();
    // Writes even when the store was already empty.
    return persistLocked();
}

bool Settings::persistLocked() {
    if (path_.empty()) return true;
    // With the replace handler, invalid UTF-8 in a text becomes U+FFFD in the file; the default
    // handler would throw.
    std::string text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    FileResult r = writeFileAtomic(path_, text + "\n");
    if (!r) log::error("settings not saved: " + r.error);
    // Set on failure and cleared on success, so one good write ends the retries.
    unsaved_ = !r.ok();
    return r.ok();
}

bool Settings::keptLocked() {
    // The file already holds this value (a durable write costs milliseconds of disk flushes,
    // several times a start); only a store whose last write failed tries again.
    return unsaved_ ? persistLocked() : true;
}

}  // namespace engine
