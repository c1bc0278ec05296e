/*
 * Reads a QA script of one JSON command per line and plays it against the running program, a step
 * per frame. parseScript() checks the shape of every command up front, so the runner reads fields
 * without checking their types again. beginFrame() then runs commands in order until one has to
 * wait, fails or quits. Commands that span frames, such as a tap or a drag, keep their place in
 * phase_ and their points in from_ and to_, which are shared by all commands and hold for the
 * current one only. Input, screenshots, dumps and settings go through the host; conditions look at
 * the active scene.
 */
#include "engine/automation/script.h"

#include <sstream>

#include "engine/audio/microphone.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/json/json_depth.h"

namespace engine {

using Json = nlohmann::json;

namespace {

// A kind added here also needs a branch in checkCommand(), or parsing refuses it, and one in
// ScriptRunner::step(), or running it ends in BadScript.
const char* const kKinds[] = {"wait",       "waitRealtime", "waitUntil", "tap", "tapAt",
                              "press",      "release",      "drag",      "key", "axis",
                              "screenshot", "dump",         "expect",    "set", "quit",
                              "focus",      "resize",       "micFile"};

// Allowed beside any command, whether or not that command reads them. "equals" is not listed
// because it sits inside the condition object, and only top-level fields are compared with this
// list.
const char* const kModifiers[] = {"nth", "to", "seconds", "timeout"};

bool isNumber(const Json& j) {
    return j.is_number();
}

// Returns an empty string for a valid condition, else what is wrong with it. The keys are tried in
// the order scene, object, text, the same order ScriptRunner::checkCondition() uses, so the key
// checked here is the one evaluated later.
std::string checkCondition(const Json& c) {
    if (!c.is_object()) return "wants an object such as {\"scene\": NAME}";
    if (c.contains("scene")) return c["scene"].is_string() ? "" : "scene wants a name";
    if (c.contains("object")) return c["object"].is_string() ? "" : "object wants a name";
    if (c.contains("text")) {
        if (!c["text"].is_string()) return "text wants an object name";
        if (!c.contains("equals") || !c["equals"].is_string()) return "text wants \"equals\": TEXT";
        return "";
    }
    return "wants one of scene, object, text";
}

// A target is a plain object name or {"path": "A/B"}; ScriptRunner::target() relies on one of
// these two shapes.
bool isTarget(const Json& t) {
    return t.is_string() || (t.is_object() && t.contains("path") && t["path"].is_string());
}

// Returns an empty string when the command is well formed. `o` must contain `kind`, which
// parseScript() has made sure of. Type tests come before comparisons, so a value is compared with
// a number only once it is known to be one.
std::string checkCommand(const std::string& kind, const Json& o) {
    const Json& v = o[kind];
    auto secondsOk = [&] {
        return !o.contains("seconds") || (isNumber(o["seconds"]) && o["seconds"] >= 0);
    };
    if (kind == "wait" || kind == "waitRealtime")
        return isNumber(v) && v >= 0 ? "" : "wants a number of seconds";
    if (kind == "waitUntil" || kind == "expect") {
        if (o.contains("timeout") && !isNumber(o["timeout"])) return "timeout wants seconds";
        return checkCondition(v);
    }
    if (kind == "tap") {
        if (!isTarget(v)) return "wants an object name or {\"path\": \"A/B\"}";
        if (o.contains("nth") && !(o["nth"].is_number_integer() && o["nth"] >= 0))
            return "nth wants an index from 0";
        return "";
    }
    if (kind == "tapAt")
        return v.is_array() && v.size() == 2 && isNumber(v[0]) && isNumber(v[1]) ? ""
                                                                                 : "wants [x, y]";
    if (kind == "press" || kind == "release") {
        if (isTarget(v)) return "";
        return v.is_array() && v.size() == 2 && isNumber(v[0]) && isNumber(v[1])
                   ? ""
                   : "wants an object name or [x, y]";
    }
    if (kind == "drag") {
        if (!isTarget(v)) return "wants an object name";
        if (!o.contains("to")) return "wants \"to\": NAME or [x, y]";
        const Json& t = o["to"];
        if (!(isTarget(t) || (t.is_array() && t.size() == 2 && isNumber(t[0]) && isNumber(t[1]))))
            return "\"to\" wants a name or [x, y]";
        return secondsOk() ? "" : "seconds wants a number";
    }
    if (kind == "key") return v.is_string() && secondsOk() ? "" : "wants a key name";
    if (kind == "axis") {
        if (!v.is_object() || v.size() != 1 || !v.begin().value().is_number())
            return "wants {\"Horizontal\": VALUE}";
        return secondsOk() ? "" : "seconds wants a number";
    }
    if (kind == "screenshot" || kind == "dump")
        return v.is_string() && !v.get<std::string>().empty() ? "" : "wants a file name";
    if (kind == "set") {
        if (!v.is_object() || v.empty()) return "wants {KEY: VALUE}";
        for (auto& [k, val] : v.items())
            if (!val.is_number_integer() && !val.is_string() && !val.is_number_float())
                return "value of " + k + " must be an int or a text";
        return "";
    }
    if (kind == "quit") return v == true ? "" : "wants true";
    if (kind == "micFile")
        return v.is_string() && !v.get<std::string>().empty() ? "" : "wants a file name";
    if (kind == "focus") return v.is_boolean() ? "" : "wants true or false";
    if (kind == "resize")
        return v.is_array() && v.size() == 2 && v[0].is_number_integer() &&
                       v[1].is_number_integer() && v[0] > 0 && v[1] > 0 && v[0] <= 8192 &&
                       v[1] <= 8192
                   ? ""
                   : "wants [width, height] in pixels (1 to 8192)";
    return "unknown command";
}

std::string describe(const Json& cond) {
    return cond.dump();
}

}  // namespace

// Stops at the first bad line. Commands read before it stay in the result, so a caller has to look
// at `error` before running them. Lines are counted from 1, including blanks and comments, so
// messages match the file.
ParsedScript parseScript(const std::string& text) {
    ParsedScript out;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // Skipping \r makes an empty line of a file with Windows line ends count as blank. A #
        // starts a comment only as the first visible character of a line.
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::string why;
        Json o = json::parseLimited(line, &why);
        if (o.is_discarded()) {
            out.error = "line " + std::to_string(n) + ": not JSON: " + why;
            return out;
        }
        if (!o.is_object()) {
            out.error = "line " + std::to_string(n) + ": a command must be a JSON object";
            return out;
        }
        std::string kind;
        // The search follows kKinds, not the order in the line: {"key": "A", "tap": "B"} is
        // reported as "two commands (tap, key)".
        for (const char* k : kKinds)
            if (o.contains(k)) {
                if (!kind.empty()) {
                    out.error =
                        "line " + std::to_string(n) + ": two commands (" + kind + ", " + k + ")";
                    return out;
                }
                kind = k;
            }
        if (kind.empty()) {
            out.error = "line " + std::to_string(n) + ": no known command in " + o.dump();
            return out;
        }
        // Catches misspelt modifiers: "second" instead of "seconds" is an error here rather than a
        // silently used default.
        for (auto& [k, val] : o.items()) {
            bool known = k == kind;
            for (const char* m : kModifiers) known = known || k == m;
            if (!known) {
                out.error = "line " + std::to_string(n) + ": unknown field \"" + k + "\"";
                return out;
            }
        }
        if (auto err = checkCommand(kind, o); !err.empty()) {
            out.error = "line " + std::to_string(n) + ": " + kind + " " + err;
            return out;
        }
        // The whole object is kept, not just the command's value, because step() reads the
        // modifiers from it.
        out.commands.push_back({n, kind, o});
    }
    return out;
}

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, AutomationHost& host)
    : commands_(std::move(commands)), host_(host) {}

// Call this between frames, not from a host callback: beginFrame() holds a reference to an element
// of commands_ while step() runs. Commands added once the status has left Running are not reached,
// since beginFrame() then returns at once.
void ScriptRunner::append(std::vector<ScriptCommand> more) {
    for (auto& c : more) commands_.push_back(std::move(c));
}

// The index moves on only after a command completes, so after a failure this still gives the
// failing line. It is 0 when no command is left.
int ScriptRunner::currentLine() const {
    return index_ < commands_.size() ? commands_[index_].line : 0;
}

// Only records the outcome; the caller must still return false from step() so that beginFrame()
// stops at this command.
void ScriptRunner::fail(const ScriptCommand& c, const std::string& what, Status s) {
    status_ = s;
    message_ = "line " + std::to_string(c.line) + ": " + what;
}

// Finds the active scene's object for a checked target. `why` is filled only when the result is
// null, ready to be appended to a failure message.
GameObject* ScriptRunner::target(const Json& spec, std::string& why) {
    Scene* scene = SceneManager::active();
    if (!scene) {
        why = "no scene is running";
        return nullptr;
    }
    if (spec.is_object()) {
        std::string p = spec["path"];
        GameObject* g = scene->find(p);
        if (!g) why = "no active object at path \"" + p + "\" in scene " + scene->name();
        return g;
    }
    std::string name = spec;
    GameObject* g = scene->find(name);
    if (!g) why = "no active object named \"" + name + "\" in scene " + scene->name();
    return g;
}

// `found` describes what was seen instead, for the messages of expect and waitUntil. A scene
// condition is answered first and so can hold before the scene's first update, while object and
// text conditions cannot.
bool ScriptRunner::checkCondition(const Json& c, std::string& found) {
    Scene* scene = SceneManager::active();
    if (c.contains("scene")) {
        found = "scene " + SceneManager::activeName();
        return SceneManager::activeName() == c["scene"].get<std::string>();
    }
    // What a scene shows is settled once its components have started (a controller hides or
    // moves its objects then): a condition on objects waits for the scene's first update.
    if (scene && !scene->hasStarted()) {
        found = "objects of scene " + SceneManager::activeName() + " not started yet";
        return false;
    }
    if (c.contains("object")) {
        bool ok = scene && scene->find(c["object"].get<std::string>());
        found =
            ok ? "it" : "no active object with that name in scene " + SceneManager::activeName();
        return ok;
    }
    std::string name = c["text"];
    GameObject* g = scene ? scene->find(name) : nullptr;
    if (!g) {
        found = "no active object named \"" + name + "\" in scene " + SceneManager::activeName();
        return false;
    }
    auto t = host_.textOf(*g);
    if (!t) {
        found = "\"" + name + "\" shows no text";
        return false;
    }
    found = "text \"" + *t + "\"";
    return *t == c["equals"].get<std::string>();
}

// Meant to be called once per frame, as each call adds that frame's time to the game clock.
// Several commands can complete in one call: two "set" lines and a "dump" all run in the same
// frame. Once the script is done or has failed, further calls just repeat the status.
ScriptRunner::Status ScriptRunner::beginFrame() {
    if (status_ != Status::Running) return status_;
    gameClock_ += Time::deltaTime();
    while (index_ < commands_.size() && status_ == Status::Running) {
        const ScriptCommand& c = commands_[index_];
        // Runs once per command, on the frame it gets its turn. A "wait" of 1 that starts at game
        // clock 3.2 therefore ends on the first frame at 4.2 or later.
        if (!started_) {
            started_ = true;
            startGame_ = gameClock_;
            startReal_ = Time::realtime();
            phase_ = 0;
        }
        // False means either "not finished" or "failed"; fail() has already changed status_ in the
        // second case, so returning it is right for both.
        if (!step(c)) return status_;  // waits for a later frame
        started_ = false;
        ++index_;
        // Commands after a quit are not run, even if more are queued.
        if (quit_) break;
    }
    // An open-ended runner stays Running with an empty list, waiting for append(), until a quit
    // command ends it.
    if (status_ == Status::Running && (!openEnded_ || quit_)) status_ = Status::Done;
    return status_;
}

// Advances one command and returns true when it is complete. After false it is called again next
// frame with the same clocks and phase_, unless fail() was called.
bool ScriptRunner::step(const ScriptCommand& c) {
    const Json& o = c.args;
    const Json& v = o[c.kind];
    const std::string& k = c.kind;
    double elapsedGame = gameClock_ - startGame_;
    double elapsedReal = Time::realtime() - startReal_;
    std::string why;

    // The tolerance absorbs rounding in summed frame times: a sum of 0.9999999999999999 counts as
    // 1 instead of costing another frame.
    if (k == "wait") return elapsedGame + 1e-9 >= v.get<double>();
    if (k == "waitRealtime") return elapsedReal + 1e-9 >= v.get<double>();
    // Both succeed as soon as the condition holds. An expect fails on its first look, while a
    // waitUntil looks again every frame until its timeout, 10 s by default, has passed in real
    // time rather than on the game clock.
    if (k == "waitUntil" || k == "expect") {
        std::string found;
        if (checkCondition(v, found)) return true;
        double timeout = o.value("timeout", 10.0);
        if (k == "expect" || elapsedReal + 1e-9 >= timeout) {
            std::string what = k == "expect" ? "expect " + describe(v) + " failed: found " + found
                                             : "waitUntil " + describe(v) + " timed out after " +
                                                   std::to_string(timeout) + " s: found " + found;
            fail(c, what);
        }
        return false;
    }
    // Takes three frames: press, release, then completion, so the program sees the pointer down
    // for a frame before it goes up.
    if (k == "tap" || k == "tapAt") {
        if (phase_ == 0) {
            Vec2 at;
            if (k == "tapAt") {
                at = {v[0].get<float>(), v[1].get<float>()};
            } else {
                GameObject* g = nullptr;
                if (o.contains("nth")) {
                    Scene* scene = SceneManager::active();
                    auto all = scene ? scene->findAll(v.is_string() ? v.get<std::string>() : "")
                                     : std::vector<GameObject*>{};
                    // Counts from 0: with 3 matching objects, 2 is the last valid index and 3
                    // fails with "only 3 active objects".
                    size_t nth = o["nth"];
                    if (nth < all.size())
                        g = all[nth];
                    else
                        why = "only " + std::to_string(all.size()) + " active objects named " +
                              v.dump();
                } else {
                    g = target(v, why);
                }
                if (!g) {
                    fail(c, "tap: " + why);
                    return false;
                }
                auto p = host_.screenCenter(*g);
                if (!p) {
                    fail(c, "tap: " + g->name + " has no place on screen");
                    return false;
                }
                at = *p;
            }
            // Remembered so the release lands on the pressed point even if the object moves in
            // between.
            from_ = at;
            // Phase codes of the host's pointer(): 0 presses, 1 moves, 2 releases.
            host_.pointer(0, at);
            phase_ = 1;
            return false;  // release next frame, like a finger
        }
        if (phase_ == 1) {
            host_.pointer(2, from_);
            phase_ = 2;
            return false;
        }
        return true;  // the next command starts a frame after the release
    }
    // Completes at once and leaves the pointer as it is, so it can stay down across other
    // commands. A press directly followed by a release sends both in the same frame; put a wait
    // between them to hold it.
    if (k == "press" || k == "release") {
        std::optional<Vec2> p;
        if (v.is_array()) {
            // At screen pixels: a press of the pointer already held moves it there.
            p = Vec2{v[0].get<float>(), v[1].get<float>()};
        } else {
            GameObject* g = target(v, why);
            if (!g) {
                fail(c, k + ": " + why);
                return false;
            }
            p = host_.screenCenter(*g);
            if (!p) {
                fail(c, k + ": " + g->name + " has no place on screen");
                return false;
            }
        }
        host_.pointer(k == "press" ? 0 : 2, *p);
        return true;
    }
    // Presses on the first frame, moves on the following ones, releases on the frame after the
    // last move and completes one frame later. Both ends are looked up before the press, so a
    // missing object fails the command without leaving the pointer down.
    if (k == "drag") {
        double seconds = o.value("seconds", 0.5);
        if (phase_ == 0) {
            GameObject* g = target(v, why);
            if (!g) {
                fail(c, "drag: " + why);
                return false;
            }
            auto p = host_.screenCenter(*g);
            if (!p) {
                fail(c, "drag: " + g->name + " has no place on screen");
                return false;
            }
            from_ = *p;
            const Json& t = o["to"];
            if (t.is_array()) {
                to_ = {t[0].get<float>(), t[1].get<float>()};
            } else {
                GameObject* dest = target(t, why);
                auto q = dest ? host_.screenCenter(*dest) : std::nullopt;
                if (!q) {
                    fail(c, "drag to: " + (dest ? dest->name + " has no place on screen" : why));
                    return false;
                }
                to_ = *q;
            }
            host_.pointer(0, from_);
            phase_ = 1;
            return false;
        }
        if (phase_ == 1) {
            // The position follows real time, not a frame count: 0.2 s into a 0.5 s drag from x
            // 100 to x 300, t is 0.4 and x is 180. The clamp makes the last move land exactly on
            // the end, and zero seconds jumps there without dividing by zero.
            float t = seconds <= 0 ? 1.0f : float(std::min(1.0, elapsedReal / seconds));
            host_.pointer(1, from_ + (to_ - from_) * t);
            if (t >= 1.0f) phase_ = 2;
            return false;
        }
        if (phase_ == 2) {
            host_.pointer(2, to_);
            phase_ = 3;
            return false;
        }
        return true;
    }
    // Holds the input for `seconds` of real time, 0.1 by default, then lets go. The press returns
    // false, so the release comes at least one frame later even with zero seconds. The next
    // command may start in the same frame as the release.
    if (k == "key" || k == "axis") {
        double seconds = o.value("seconds", 0.1);
        std::string name = k == "key" ? v.get<std::string>() : v.begin().key();
        if (phase_ == 0) {
            if (k == "key")
                host_.key(name, true);
            else
                host_.axis(name, v.begin().value().get<float>());
            phase_ = 1;
            return false;
        }
        if (elapsedReal + 1e-9 < seconds) return false;
        if (k == "key")
            host_.key(name, false);
        else
            host_.axis(name, 0);
        return true;
    }
    // Runs at once, without waiting for a new frame. ProgramHost takes the picture from the
    // renderer's last frame, so changes made by commands earlier in this same call are not in it
    // yet.
    if (k == "screenshot" || k == "dump") {
        std::string err;
        bool ok = k == "screenshot" ? host_.screenshot(v, err) : host_.dump(v, err);
        if (!ok) fail(c, k + " " + v.get<std::string>() + ": " + err);
        return ok;
    }
    // Keys are written one by one and a refusal stops the loop without undoing earlier ones: if
    // "b" is refused in {"a": 1, "b": 2}, "a" stays written.
    if (k == "set") {
        for (auto& [key, val] : v.items()) {
            std::string err;
            if (!host_.setSetting(key, val, err)) {
                fail(c, "set " + key + ": " + err);
                return false;
            }
        }
        return true;
    }
    // Only sets the flag; beginFrame() leaves its loop after this command and reports Done.
    if (k == "quit") {
        quit_ = true;
        return true;
    }
    if (k == "focus") {
        host_.setFocused(v.get<bool>());
        return true;
    }
    if (k == "resize") {
        host_.resize(v[0].get<int>(), v[1].get<int>());
        return true;
    }
    // The file is read when a recording starts, so a wrong name does not fail this command. A
    // recording that is running now is ended.
    if (k == "micFile") {
        // The next recording hears this file, as a pupil saying the next answer.
        Microphone::useFile(v.get<std::string>());
        return true;
    }
    // Reached only by a kind that has no branch above. It gets its own status, to set a script
    // that cannot be run apart from one whose step failed.
    fail(c, "unknown command " + k, Status::BadScript);
    return false;
}

}  // namespace engine
