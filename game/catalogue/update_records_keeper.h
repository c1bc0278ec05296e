#pragma once
// What the catalogue object asks of the keeper of the media update records. The keeper itself
// lives with the cache; the start scene puts one next to the catalogue object.
#include "engine/core/component.h"

namespace game {

class UpdateRecordsKeeper : public engine::Behaviour {
  public:
    /// Loads the update records of the catalogue in the slot, or builds and stores them on the
    /// first start. Returns false (logged) when they can be neither loaded nor stored. Game thread.
    virtual bool updateJsonSave() = 0;
};

}  // namespace game
