#pragma once
// A small state machine of clips: named states, bool parameters and triggers, and transitions
// that the scene builder declares:
//
//   auto& an = card.addComponent<Animator>();
//   an.addState("idle");
//   an.addState("itemOpenAnim", AnimationClip(0.3f).scale({{0, {0, 0, 1}}, {0.3f, {1, 1, 1},
//   Ease::OutBack}})); an.addTransition(Animator::kAnyState, "itemOpenAnim").trigger("open");
//   an.addTransition("itemOpenAnim", "idle").afterClipEnds();
//
// Animators advance once per frame after every update (AnimatorSystem), in game time unless
// `unscaledTime`; at time scale 0 they freeze, transitions included. A looping clip writes its
// pose every frame; a finished one writes its last pose once and then leaves the object to the
// game. An animator switched off and on again (its object hidden and shown) starts over in its
// default state with no trigger set, so show an object before playing a state on it. Game
// thread only.
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/handle.h"
#include "engine/core/scene.h"

namespace engine {

/// One way from a state (or any state) to another; every condition set must hold.
struct AnimatorTransition {
    std::string from;  ///< a state name or Animator::kAnyState
    std::string to;
    std::string triggerName;                          ///< "" for none; consumed when taken
    std::vector<std::pair<std::string, bool>> bools;  ///< parameter == value
    bool whenClipEnds = false;                        ///< the source clip has played once

    AnimatorTransition& trigger(std::string name) {
        triggerName = std::move(name);
        return *this;
    }
    AnimatorTransition& when(std::string boolName, bool value) {
        bools.emplace_back(std::move(boolName), value);
        return *this;
    }
    AnimatorTransition& afterClipEnds() {
        whenClipEnds = true;
        return *this;
    }
};

class Animator : public Component {
  public:
    /// Transition source that matches every state but the target itself.
    static constexpr const char* kAnyState = "*";

    /// Runs in unscaled time (keeps playing while the time scale is 0).
    bool unscaledTime = false;
    /// Multiplies the clip time (1: as authored).
    float speed = 1;

    const char* typeName() const override { return "Animator"; }

    /// Adds (or replaces) a state. The first state added is the default one, entered on the
    /// first frame unless play() came first.
    void addState(const std::string& name, AnimationClip clip = AnimationClip());
    void setDefaultState(const std::string& name) { defaultState_ = name; }
    bool hasState(const std::string& name) const { return states_.count(name) > 0; }
    /// Adds a transition (checked in the order added, any-state ones first).
    AnimatorTransition& addTransition(const std::string& from, const std::string& to);

    /// Enters `state` at once and restarts it, applying its first pose now. An unknown state is
    /// logged and ignored.
    void play(const std::string& state);
    /// Sets a trigger; it stays set until a transition takes it (or resetTrigger).
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    bool isTriggerSet(const std::string& name) const { return triggers_.count(name) > 0; }
    void setBool(const std::string& name, bool value);
    /// False for a parameter never set.
    bool getBool(const std::string& name) const;

    /// The state now playing ("" before the first).
    const std::string& currentState() const { return current_; }
    bool isInState(const std::string& name) const { return current_ == name; }
    /// Seconds into the current state (scaled by speed).
    float stateTime() const { return time_; }
    /// stateTime / clip length: 1 at the end of a first play (above 1 on later loops). A clip of
    /// length 0 counts as ended at once.
    float normalizedTime() const;
    /// True once a non-looping clip reached its end (a looping one: after its first loop).
    bool clipEnded() const { return normalizedTime() >= 1; }

    /// Advances by `dtSec` of clip time, takes at most one transition and applies the pose.
    /// AnimatorSystem calls it; tests may too.
    void advance(float dtSec);

    void onEnable() override;
    void onDisable() override;

  private:
    void enter(const std::string& state);
    void applyPose();
    bool conditionsHold(const AnimatorTransition& t) const;

    struct State {
        AnimationClip clip;
    };
    std::map<std::string, State> states_;
    std::deque<AnimatorTransition> transitions_;
    std::string defaultState_;
    std::string current_;
    const State* currentState_ = nullptr;
    float time_ = 0;
    bool settled_ = false;  // the finished clip's last pose is applied
    bool wasDisabled_ = false;
    std::set<std::string> triggers_;
    std::map<std::string, bool> bools_;
    std::vector<Handle<GameObject>> targets_;  // per track of the current clip
};

/// Advances every enabled animator of the scene after the frame's updates.
class AnimatorSystem : public SceneService {
  public:
    void afterUpdate() override;
    void add(Animator& a);
    void remove(Animator& a);
    size_t count() const;

  private:
    std::vector<Animator*> animators_;
    bool iterating_ = false;
};

}  // namespace engine
