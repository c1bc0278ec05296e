#pragma once
// QA scripts: JSON Lines, one command per line, run in order at the start of frames.
// The command set and exit codes are documented in the README ("The QA interface").
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;

struct ScriptCommand {
    int line = 0;         ///< 1-based line in the file
    std::string kind;     ///< "wait", "tap", ...
    nlohmann::json args;  ///< the whole command object
};

/// Parses and checks a whole script. On a bad line, `error` says which line and why.
struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::string error;
};
ParsedScript parseScript(const std::string& text);

/// What the script runner needs from the program: finding where an object is on screen,
/// feeding input, writing files, the settings store.
class AutomationHost {
  public:
    virtual ~AutomationHost() = default;
    /// The centre of `obj` in screen pixels (UI rect centre or transform position).
    virtual std::optional<Vec2> screenCenter(GameObject& obj) = 0;
    virtual void pointer(int phase, Vec2 screenPx) = 0;  ///< 0 down, 1 move, 2 up
    virtual void key(const std::string& name, bool down) = 0;
    virtual void axis(const std::string& name, float value) = 0;
    virtual bool screenshot(const std::string& path, std::string& error) = 0;
    virtual bool dump(const std::string& path, std::string& error) = 0;
    virtual bool setSetting(const std::string& key, const nlohmann::json& value,
                            std::string& error) = 0;
    /// The text shown by `obj` (a Text component), if it has one.
    virtual std::optional<std::string> textOf(GameObject& obj) = 0;
    /// The window gains (true) or loses (false) the focus, as when the pupil switches apps.
    virtual void setFocused(bool) {}
    /// The window's drawable becomes `width` x `height` pixels, as a user's resize would make it.
    virtual void resize(int, int) {}
};

/// Runs a parsed script against the active scene, one step per frame start.
class ScriptRunner {
  public:
    enum class Status { Running, Done, Failed, BadScript };

    ScriptRunner(std::vector<ScriptCommand> commands, AutomationHost& host);
    /// Adds commands at the end (a script streamed through a pipe arrives line by line).
    void append(std::vector<ScriptCommand> more);
    /// Open-ended: running out of commands waits for more instead of finishing, until
    /// setOpenEnded(false) (the stream was closed).
    void setOpenEnded(bool on) { openEnded_ = on; }
    /// True when every command so far has run and more are awaited.
    bool waitingForInput() const {
        return openEnded_ && status_ == Status::Running && index_ >= commands_.size();
    }
    /// Called at the start of every frame, before input is dispatched.
    Status beginFrame();
    Status status() const { return status_; }
    /// Why the script failed ("line 4: expect ... found ...").
    const std::string& message() const { return message_; }
    /// True once a {"quit": true} has run.
    bool quitRequested() const { return quit_; }
    int currentLine() const;

  private:
    bool step(const ScriptCommand& c);  // true: finished, go on to the next command
    bool checkCondition(const nlohmann::json& cond, std::string& found);
    GameObject* target(const nlohmann::json& spec, std::string& why);
    void fail(const ScriptCommand& c, const std::string& what, Status s = Status::Failed);

    std::vector<ScriptCommand> commands_;
    AutomationHost& host_;
    size_t index_ = 0;
    Status status_ = Status::Running;
    std::string message_;
    bool quit_ = false;
    bool openEnded_ = false;
    // State of the command in progress.
    bool started_ = false;
    double gameClock_ = 0;  // sum of scaled frame times since the script began
    double startGame_ = 0, startReal_ = 0;
    int phase_ = 0;
    Vec2 from_, to_;
};

}  // namespace engine
