#pragma once
// The program's side of the QA interface: where objects are on screen, synthetic input,
// screenshots, the state dump and settings writes.
#include "engine/automation/script.h"

namespace engine {
class Renderer;
}

class ProgramHost : public engine::AutomationHost {
public:
    explicit ProgramHost(engine::Renderer& renderer) : renderer_(renderer) {}
    std::optional<engine::Vec2> screenCenter(engine::GameObject& obj) override;
    void pointer(int phase, engine::Vec2 screenPx) override;
    void key(const std::string& name, bool down) override;
    void axis(const std::string& name, float value) override;
    bool screenshot(const std::string& path, std::string& error) override;
    bool dump(const std::string& path, std::string& error) override;
    bool setSetting(const std::string& key, const nlohmann::json& value, std::string& error) override;
    std::optional<std::string> textOf(engine::GameObject& obj) override;

private:
    engine::Renderer& renderer_;
};
