#pragma once
// The walk across the bridge: while `cross` is set, the character moves right along the world x
// axis at 1.8 units per second (14.4 units over the 8 s walk). Game thread.
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game::space_word {

class platform3charCont : public engine::Behaviour {
  public:
    /// The character walks; shared by the scene (the controller sets and clears it).
    static bool cross;
    /// World units per second of the walk.
    static constexpr float kSpeed = 1.8f;

    /// Where the walk leads and where the character stands; scene references only.
    engine::Handle<engine::GameObject> dest, ground;

    const char* typeName() const override { return "platform3charCont"; }
    void update() override;
};

}  // namespace game::space_word
