/*
 * Keeps the tree of media download dates in memory and in one JSON file. The entry point is
 * updateJsonSave: when the settings flag is set it reads the file through decode, and otherwise it
 * has buildFrom derive a fresh tree from the catalogue slot and save write it. The catalogue
 * therefore has to be in its slot before the call.
 */
#include "game/cache/update_records.h"

#include "engine/core/log.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/file_util.h"
#include "engine/platform/settings.h"
#include "game/catalogue/settings_keys.h"

namespace game {

using ctl = csmsLastUpdateController;

std::string ctl::recordsPath() {
    return engine::AppPaths::dataDir() + "/kq4LastUpdate.json";
}

std::string ctl::encode(const updateModel& records) {
    return engine::json::encode(records);
}

std::optional<ctl::updateModel> ctl::decode(std::string_view json, std::string* error) {
    return engine::json::decodeAs<updateModel>(json, error, "kq4LastUpdate");
}

ctl::updateModel ctl::buildFrom(const firebaseController::projeModel& catalogue) {
    updateModel out;
    if (!catalogue.units) return out;
    for (const auto& unit : *catalogue.units) {
        uniteUpdateModel u;
        u.unitName = unit.name.value_or("");
        // A unit with null `csms` keeps its entry, with an empty code list. Codes are not merged:
        // two activities with code "A1" give two entries.
        if (unit.csms)
            for (const auto& csm : *unit.csms)
                u.csmsUpdateList.push_back({csm.code.value_or(""), {}});
        out.uniteList.push_back(std::move(u));
    }
    return out;
}

bool ctl::save(const updateModel& records) {
    if (auto r = engine::writeFileAtomic(recordsPath(), encode(records)); !r) {
        engine::log::error("update records not written: " + r.error);
        return false;
    }
    return true;
}

bool ctl::updateJsonSave() {
    if (engine::Settings::instance().getInt(settingsKey::kq4IlkGiris, 0) != 0) {
        const std::string path = recordsPath();
        // Stands for a file that cannot be read; decode replaces it when the text is there but
        // does not decode.
        std::string error = "missing";
        if (auto text = engine::readFile(path)) {
            if (auto records = decode(*text, &error)) {
                update = *records;
                update2 = std::move(records);
                return true;
            }
        }
        // The flag says the file was built, but it is gone or damaged: rebuilding it from the
        // catalogue loses only download dates, which the launch check then treats as stale.
        engine::log::warning("update records " + path + " unusable (" + error +
                             "); rebuilding them from the catalogue");
    } else {
        engine::log::info("Json Update");
    }
    const firebaseController::projeModel empty;
    updateModel built = buildFrom(firebaseController::proje ? *firebaseController::proje : empty);
    // The tree and the flag change only after the file is written, so a failed write leaves both
    // as they were.
    if (!save(built)) return false;
    update = std::move(built);
    engine::Settings::instance().setInt(settingsKey::kq4IlkGiris, 1);
    return true;
}

}  // namespace game
