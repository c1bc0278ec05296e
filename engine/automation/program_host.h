#pragma once
// The program's side of the QA interface: where objects are on screen, synthetic input,
// screenshots, the state dump and settings writes.
#include "engine/automation/script.h"

namespace engine {

class Renderer;

/// The host a running program gives its script: scripted pointers and keys go through Input,
/// screenshots come from `renderer`'s last frame.
class ProgramHost : public AutomationHost {
  public:
    explicit ProgramHost(Renderer& renderer) : renderer_(renderer) {}
    std::optional<Vec2> screenCenter(GameObject& obj) override;
    void pointer(int phase, Vec2 screenPx) override;
    void key(const std::string& name, bool down) override;
    void axis(const std::string& name, float value) override;
    bool screenshot(const std::string& path, std::string& error) override;
    bool dump(const std::string& path, std::string& error) override;
    bool setSetting(const std::string& key, const nlohmann::json& value,
                    std::string& error) override;
    std::optional<std::string> textOf(GameObject& obj) override;
    /// Foreground and background as the window reports them: records Application::paused(),
    /// holds or continues every sound, and tells the active scene's components
    /// (onApplicationPause). Repeats of the current state do nothing.
    void setFocused(bool focused) override;
    /// A new output size (the window's drawable, or the headless surface).
    void resize(int width, int height) override;

  private:
    Renderer& renderer_;
};

}  // namespace engine
