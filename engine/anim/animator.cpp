/*
 * Plays one clip at a time on an object and switches between clips by triggers, bools and clip
 * ends. Enabling an Animator registers it with the scene's AnimatorSystem, which calls advance on
 * it after each frame's updates. There the clock moves, at most one transition is taken, and
 * applyPose writes the clip's tracks onto the object and its children. The current state's name,
 * its pointer, its clock and the cached targets belong together, so enter resets them as a group.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

void Animator::addState(const std::string& name, AnimationClip clip) {
    // The clip is replaced inside its map node, so currentState_ stays valid if this state is
    // playing. Its track count may have changed, though, hence the fresh targets below, and
    // clearing settled_ gets the new pose written even if the old clip had finished. The clock is
    // not reset.
    states_[name].clip = std::move(clip);
    if (defaultState_.empty()) defaultState_ = name;
    if (name == current_) {
        targets_.assign(currentState_->clip.tracks().size(), Handle<GameObject>());
        settled_ = false;
    }
}

AnimatorTransition& Animator::addTransition(const std::string& from, const std::string& to) {
    // A deque keeps earlier elements in place on push_back, so returned references survive later
    // additions.
    transitions_.push_back({});
    transitions_.back().from = from;
    transitions_.back().to = to;
    return transitions_.back();
}

void Animator::play(const std::string& state) {
    if (!hasState(state)) {
        log::error("animator on " + gameObject().name + ": no state \"" + state + "\"");
        return;
    }
    enter(state);
}

void Animator::setTrigger(const std::string& name) {
    triggers_.insert(name);
}
void Animator::resetTrigger(const std::string& name) {
    triggers_.erase(name);
}
void Animator::setBool(const std::string& name, bool value) {
    bools_[name] = value;
}

bool Animator::getBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

float Animator::normalizedTime() const {
    if (!currentState_) return 0;
    float len = currentState_->clip.length();
    // The clock is not wrapped: 0.45 s into a 0.3 s clip gives 1.5, looping or not.
    return len > 0 ? time_ / len : 1.0f;
}

void Animator::enter(const std::string& state) {
    current_ = state;
    // Map nodes do not move, so the pointer outlasts later addState calls. at() throws for an
    // unknown name, so callers check hasState first.
    currentState_ = &states_.at(state);
    // Time past the old clip's end is not carried over: leaving a 0.3 s clip at 0.32 s starts the
    // new one at 0.
    time_ = 0;
    settled_ = false;
    targets_.assign(currentState_->clip.tracks().size(), Handle<GameObject>());
    applyPose();
}

bool Animator::conditionsHold(const AnimatorTransition& t) const {
    // Conditions left unset pass, so a transition with none is taken on the next advance. A
    // missing target state fails last, leaving the trigger set.
    if (!t.triggerName.empty() && !triggers_.count(t.triggerName)) return false;
    for (auto& [name, value] : t.bools)
        if (getBool(name) != value) return false;
    if (t.whenClipEnds && !clipEnded()) return false;
    return hasState(t.to);
}

void Animator::advance(float dtSec) {
    if (current_.empty()) {
        if (defaultState_.empty() || !hasState(defaultState_)) return;
        enter(defaultState_);
        // The first advance only shows the default pose; its dt is not counted and no transition
        // is checked.
        return;
    }
    time_ += dtSec * speed;
    // Any-state transitions win over the current state's own, as scene builders expect a
    // trigger such as "hit" to interrupt whatever plays.
    for (int pass = 0; pass < 2; ++pass)
        for (const AnimatorTransition& t : transitions_) {
            bool any = t.from == kAnyState;
            // Pass 0 keeps any-state transitions that lead elsewhere, so a trigger for the state
            // already playing neither restarts it nor is used up. Pass 1 keeps those from the
            // current state, where a transition to itself does restart the clip.
            if (pass == 0 ? !any || t.to == current_ : t.from != current_) continue;
            if (!conditionsHold(t)) continue;
            if (!t.triggerName.empty()) triggers_.erase(t.triggerName);
            enter(t.to);
            return;
        }
    if (!settled_) applyPose();
}

void Animator::applyPose() {
    if (!currentState_) return;
    const AnimationClip& clip = currentState_->clip;
    float len = clip.length();
    float t = time_;
    if (len <= 0)
        t = 0;
    else if (clip.loop())
        t = std::fmod(time_, len);
    else
        t = std::min(time_, len);
    // A clip of length 0 settles on its first pose, unless it loops.
    settled_ = !clip.loop() && t >= len;
    const auto& tracks = clip.tracks();
    for (size_t i = 0; i < tracks.size() && i < targets_.size(); ++i) {
        const AnimationTrack& track = tracks[i];
        GameObject* target = targets_[i].get();
        if (!target) {
            target = track.path.empty() ? &gameObject() : gameObject().findChild(track.path);
            // A child not found is skipped and looked up again at the next pose; found ones are
            // cached to spare the path search.
            if (!target) continue;
            targets_[i] = Handle<GameObject>(target);
        }
        track.apply(*target, t);
    }
}

void Animator::onEnable() {
    // Only a re-enable resets, so a play() made before the first enable survives. Bools keep their
    // values.
    if (wasDisabled_) {
        wasDisabled_ = false;
        current_.clear();
        currentState_ = nullptr;
        time_ = 0;
        triggers_.clear();
    }
    scene().service<AnimatorSystem>().add(*this);
}

void Animator::onDisable() {
    wasDisabled_ = true;
    if (auto* s = scene().findService<AnimatorSystem>()) s->remove(*this);
}

// ---- AnimatorSystem ----

void AnimatorSystem::add(Animator& a) {
    // A second entry would advance the animator twice per frame.
    if (std::find(animators_.begin(), animators_.end(), &a) == animators_.end())
        animators_.push_back(&a);
}

void AnimatorSystem::remove(Animator& a) {
    auto it = std::find(animators_.begin(), animators_.end(), &a);
    if (it == animators_.end()) return;
    // Erasing during the pass would shift later entries and skip one, so the slot is nulled and
    // afterUpdate removes it at the end.
    if (iterating_)
        *it = nullptr;
    else
        animators_.erase(it);
}

size_t AnimatorSystem::count() const {
    return size_t(std::count_if(animators_.begin(), animators_.end(),
                                [](Animator* a) { return a != nullptr; }));
}

void AnimatorSystem::afterUpdate() {
    iterating_ = true;
    // Animators enabled during this pass (by an active track) join from the next frame.
    size_t n = animators_.size();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i];
        if (!a || !a->isActiveAndEnabled()) continue;
        float dt = a->unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
        // A frozen clock freezes the whole machine, but a fresh animator still shows its
        // default pose.
        if (dt <= 0 && !a->currentState().empty()) continue;
        a->advance(dt);
    }
    iterating_ = false;
    animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
}

}  // namespace engine
