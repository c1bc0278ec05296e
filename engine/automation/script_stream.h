#pragma once
// A QA script read from a named pipe as it is written: a test can read a dump, decide, and send
// the next command (lock-step: while the script waits for input, no frame runs).
#include <string>
#include <vector>

#include "engine/automation/script.h"

namespace engine {

class ScriptStream {
  public:
    /// True if `path` is a named pipe (then the program streams it instead of reading it whole).
    static bool isPipe(const std::string& path);

    ScriptStream() = default;
    ~ScriptStream();
    ScriptStream(const ScriptStream&) = delete;
    ScriptStream& operator=(const ScriptStream&) = delete;

    /// Opens the pipe without waiting for a writer. False with `error` on failure.
    bool open(const std::string& path, std::string& error);
    /// Reads what has arrived and parses the complete lines into `out`. False with `error` on a
    /// bad line (the same checks as a script file).
    bool poll(std::vector<ScriptCommand>& out, std::string& error);
    /// Blocks up to `ms` milliseconds for more bytes (or the writer closing).
    void waitForData(int ms);
    /// True once a writer has connected and closed its end.
    bool closed() const { return closed_; }

  private:
    int fd_ = -1;
    bool sawWriter_ = false;
    bool closed_ = false;
    int line_ = 0;
    std::string pending_;
};

}  // namespace engine
