#pragma once
// The selection state: what the menu tells an activity scene to play. Process-wide, kept until
// the program ends, never stored. Game thread.
#include <optional>
#include <string>

namespace game {

class DBMenager {
  public:
    /// `name` of the chosen unit.
    static inline std::optional<std::string> uniteID;
    /// `name`, `key` and `code` of the chosen activity, always written together.
    static inline std::optional<std::string> csmsName;
    static inline std::optional<std::string> csmsKey;
    static inline std::optional<std::string> csmsCode;
    /// 1: the menu opens on the activity list of `uniteID` instead of the unit list.
    static inline int pencereKonun = 0;
    /// The cloud speech API key from the last catalogue reply. Memory only: never logged,
    /// never stored.
    static inline std::optional<std::string> voiceAPIKey;

    /// Back to the cold-start state (tests).
    static void reset() {
        uniteID.reset();
        csmsName.reset();
        csmsKey.reset();
        csmsCode.reset();
        pencereKonun = 0;
        voiceAPIKey.reset();
    }
};

}  // namespace game
