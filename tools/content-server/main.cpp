// kelime-content-server: serves a project directory the way the game's content server does.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "tools/content-server/content_server.h"

using namespace kelime::tools;

namespace {

// Goes to stdout for --help and to stderr after a usage error. The text is written by hand, so the
// fault items must be kept in step with parseFault(), and the 64 bytes of "long" with
// kLongExtraBytes.
const char* kUsage =
    "usage: kelime-content-server --root DIR [options]\n"
    "  --root DIR              project directory (catalogue.json, archives.json, media/, "
    "archives/)\n"
    "  --host ADDR             address to listen on (default 127.0.0.1)\n"
    "  --port N                port (default 8080; 0 picks a free one)\n"
    "  --public-url URL        base address written into the catalogue (default http://HOST:PORT)\n"
    "  --speech-key-file PATH  file holding the speech API key sent in the reply (preferred)\n"
    "  --speech-key KEY        the key itself (visible to other users in the process list)\n"
    "                          (KELIME_SPEECH_KEY in the environment works too)\n"
    "  --speech-select N       SpeechApiSelect value (default 1; 2 = cloud recognizer)\n"
    "  --fault SPEC            misbehave on every request; items joined by ',':\n"
    "                            status=N  reply N with a short text body\n"
    "                            delay=S   wait S seconds before the reply\n"
    "                            drip=B    send the body at about B bytes per second\n"
    "                            short     announce the full length, close after half\n"
    "                            long      send 64 bytes more than announced, then close\n"
    "                            nolength  chunked body without a Content-Length\n"
    "                            close[=N] drop the connection after N body bytes (or half)\n"
    "                            stall[=N] headers and N body bytes (default 0), then silence\n"
    "                            html      200 with an HTML login page (a captive portal)\n"
    "  --fault-path-prefix P   only for paths starting with P (default /)\n"
    "  --fault-header on|off   honour X-Fault request headers (default: on for loopback only)\n"
    "  --probe-path P          path answering 204 (default /generate_204)\n"
    "  --ek-as-text            send the payload as JSON text instead of an object\n"
    "  --threads N             worker threads (default 64)\n";

// The whole text must be a number: "80x" and an empty text fail. `out` may already be changed when
// this returns false ("80x" leaves 80), so callers must give up on failure. Negative numbers pass,
// which is why the callers check their own ranges.
bool parseInt(const std::string& text, int& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

// Lets a key file end in a newline without the newline becoming part of the key. The casts matter
// because isspace() is undefined for negative char values. A text of blanks alone comes back
// empty.
std::string trimmed(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

// Returns the exit status for main() to pass on: 2 for bad usage, as against 1 when the project
// cannot be opened or the server fails.
int usageError(const std::string& message) {
    std::fprintf(stderr, "kelime-content-server: %s\n%s", message.c_str(), kUsage);
    return 2;
}

}  // namespace

// Reads the options, opens the project, then sets up signals, binds and runs, in that order. A bad
// option or project therefore ends the program before a port is taken.
int main(int argc, char** argv) {
    ServerOptions options;
    std::string root;
    // Read before the arguments so that --speech-key and --speech-key-file override it. Between
    // those two, the later one on the command line wins.
    if (const char* env = std::getenv("KELIME_SPEECH_KEY")) options.speechKey = env;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value and moves `i` past it, so the loop does
        // not read the value as an option. It does not look at the text, so a value may start with
        // "-".
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--ek-as-text") {
            // Options without a value must be tested above the value(v) branch, which consumes an
            // argument for whatever reaches it. A new flag placed below it would swallow the
            // option that follows.
            options.ekAsText = true;
        } else if (!value(v)) {
            return usageError("unknown option or missing value: " + arg);
        } else if (arg == "--root") {
            root = v;
        } else if (arg == "--host") {
            options.host = v;
        } else if (arg == "--port") {
            if (!parseInt(v, options.port) || options.port < 0 || options.port > 65535)
                return usageError("bad port: " + v);
        } else if (arg == "--public-url") {
            options.publicUrl = v;
        } else if (arg == "--speech-key") {
            options.speechKey = v;
        } else if (arg == "--speech-key-file") {
            std::ifstream in(v);
            if (!in) return usageError("cannot read the speech key file " + v);
            std::ostringstream text;
            text << in.rdbuf();
            options.speechKey = trimmed(text.str());
        } else if (arg == "--speech-select") {
            if (!parseInt(v, options.speechSelect)) return usageError("bad --speech-select: " + v);
        } else if (arg == "--fault") {
            std::string error;
            auto fault = parseFault(v, &error);
            if (!fault) return usageError(error);
            // Replaces the whole fault, so a second --fault does not add to the first; items are
            // combined within one SPEC.
            options.runFault = *fault;
        } else if (arg == "--fault-path-prefix") {
            options.runFaultPrefix = v;
        } else if (arg == "--fault-header") {
            if (v != "on" && v != "off") return usageError("--fault-header takes on or off");
            options.faultHeader = v == "on";
        } else if (arg == "--probe-path") {
            if (v.empty() || v[0] != '/') return usageError("--probe-path must start with /");
            options.probePath = v;
        } else if (arg == "--threads") {
            if (!parseInt(v, options.threads) || options.threads < 2)
                return usageError("bad --threads: " + v);
        } else {
            return usageError("unknown option: " + arg);
        }
    }
    if (root.empty()) return usageError("--root is required");

    std::string error;
    auto project = Project::open(root, &error);
    if (!project) {
        engine::log::error(error);
        return 1;
    }
    // Copied now because `project` is moved into the server before the id is logged.
    std::string projectId = project->projectId();

    // Signals are taken by a thread of their own, so stopping never runs inside a handler.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Must come before any thread is started, since new threads inherit the mask. A thread with
    // these signals unblocked could receive one and end the process by the default action, and
    // sigwait() needs them blocked.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed would otherwise kill the process; with the
    // signal ignored the write fails with an error instead.
    signal(SIGPIPE, SIG_IGN);

    ContentServer server(std::move(*project), options);
    if (!server.bind()) return 1;
    // sigwait() sleeps until one of the blocked signals is pending and removes it, so logging and
    // stop() run as ordinary thread code, free of the limits on signal handlers.
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&signals, &sig);
        engine::log::info("stopping on signal " + std::to_string(sig));
        server.stop();
    });
    waiter.detach();

    // Logs only whether a key is set, never the key itself.
    engine::log::info("project " + projectId + " from " + root +
                      (options.speechKey.empty() ? ", no speech key" : ", speech key set"));
    if (options.runFault.any())
        engine::log::info("fault for paths under " + options.runFaultPrefix + ": " +
                          options.runFault.describe());
    std::printf("listening on %s\n", server.baseUrl().c_str());
    // stdout is fully buffered when it is a pipe or a file, so without the flush a script waiting
    // for the address would see nothing while run() is serving.
    std::fflush(stdout);
    bool ok = server.run();
    return ok ? 0 : 1;
}
