#pragma once
// The registry of scene builders by name and the switch between scenes. A switch asked for
// during a frame happens at the end of that frame; everything of the old scene is dropped,
// only class-level (static) state survives.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"

namespace engine {

using SceneBuilder = std::function<void(Scene&)>;

/// Progress of a background scene load. Progress rises from 0 to 1 as build steps run (one per
/// frame); the scene becomes active by itself at the end of the frame in which it is done.
class AsyncSceneLoad {
  public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& sceneName() const { return name_; }

  private:
    friend class SceneManager;
    std::string name_;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    size_t nextStep_ = 0;
    std::unique_ptr<Scene> staging_;
};

class SceneManager {
  public:
    /// Registers a builder under `name` (replacing an earlier one).
    static void registerScene(const std::string& name, SceneBuilder build);
    /// Registers a builder in steps; a background load runs one step per frame.
    static void registerScene(const std::string& name, std::vector<SceneBuilder> steps);
    static bool has(const std::string& name);
    static std::vector<std::string> registeredNames();

    /// Asks for `name` to become the active scene at the end of this frame. An unknown name is
    /// logged as an error and the current scene keeps running; returns false then.
    static bool load(const std::string& name);
    /// Builds `name` in the background, one step per frame; null (and a log line) if unknown.
    static std::shared_ptr<AsyncSceneLoad> loadAsync(const std::string& name);

    /// The running scene (null before the first load).
    static Scene* active();
    /// The name of the running scene ("" if none).
    static std::string activeName();

    // Loop-facing.
    /// Switches now to `name` (the loop's first scene, and tests). False if unknown.
    static bool loadImmediately(const std::string& name);
    /// Runs one build step of a background load (start of the frame).
    static void stepBackgroundLoad();
    /// Applies a switch asked for during the frame (end of the frame). True if it switched.
    static bool applyPending();
    /// Drops the active scene and every pending load (program end, tests).
    static void shutdown();
    /// Called after every switch with the new scene (the program uses it for logging, services).
    static void setOnSwitch(std::function<void(Scene&)> fn);
};

}  // namespace engine
