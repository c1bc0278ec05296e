#pragma once
// The media update records: per unit and activity code, when each question's picture and sound
// were last downloaded. One process-wide tree, kept in "/kq4LastUpdate.json".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json_fields.h"
#include "game/catalogue/firebase_controller.h"
#include "game/catalogue/update_records_keeper.h"

namespace game {

class csmsLastUpdateController : public UpdateRecordsKeeper {
  public:
    /// One downloaded question. Dates are local times in the general date-and-time form;
    /// `questionLastUpdateDate` is always empty. Texts without a value are empty, never null.
    struct questinUpdateModel {
        std::string key;
        std::string imageName;
        std::string imageUpdateDate;
        std::string soundName;
        std::string soundUpdateDate;
        std::string questionLastUpdateDate;
        KELIME_JSON_FIELDS(questinUpdateModel, key, imageName, imageUpdateDate, soundName,
                           soundUpdateDate, questionLastUpdateDate)
    };

    /// One activity code of a unit (not one activity: activities sharing a code share it).
    struct csmsUpdateModel {
        std::string csmsCode;
        std::vector<questinUpdateModel> questionUpdateList;
        KELIME_JSON_FIELDS(csmsUpdateModel, csmsCode, questionUpdateList)
    };

    /// One unit, matched by `unitName` against the selection state's unit.
    struct uniteUpdateModel {
        std::string unitName;
        std::vector<csmsUpdateModel> csmsUpdateList;
        KELIME_JSON_FIELDS(uniteUpdateModel, unitName, csmsUpdateList)
    };

    /// The whole tree.
    struct updateModel {
        std::vector<uniteUpdateModel> uniteList;
        KELIME_JSON_FIELDS(updateModel, uniteList)
    };

    /// The records every scene reads and changes (game thread); empty until the first load.
    static inline updateModel update;
    /// The tree as last read from the file by this instance.
    std::optional<updateModel> update2;

    /// Loads the records from the file when "kq4IlkGiris" says it exists; otherwise, or when
    /// that file is missing or does not decode, builds them from `firebaseController::proje`
    /// (one entry per unit and per activity, in catalogue order), writes the file and sets
    /// "kq4IlkGiris" to 1. False (logged) when the file cannot be written. Game thread.
    bool updateJsonSave() override;

    /// The records as one line of JSON, members in the record order, no nulls. Any thread.
    static std::string encode(const updateModel& records);
    /// Reads the file's layout (member order free, missing members empty). nullopt and `error`
    /// when it does not decode. Any thread.
    static std::optional<updateModel> decode(std::string_view json, std::string* error = nullptr);
    /// The tree for a catalogue: units and activity codes in order, no question entries.
    static updateModel buildFrom(const firebaseController::projeModel& catalogue);
    /// Writes `records` whole to the update-record file (atomically: a failed write leaves the
    /// old file). False (logged) on failure. Game thread.
    static bool save(const updateModel& records);
    /// dataDir + "/kq4LastUpdate.json".
    static std::string recordsPath();

    const char* typeName() const override { return "csmsLastUpdateController"; }
};

}  // namespace game
