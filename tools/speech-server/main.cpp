// kelime-speech-server: a stand-in for the cloud speech service on this machine.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "tools/speech-server/speech_server.h"

using namespace kelime::tools;

namespace {

const char* kUsage =
    "usage: kelime-speech-server (--content DIR | --phrase TEXT...) (--key-file PATH | --key KEY)\n"
    "  --content DIR     project directory: the grammar is its voice-answer questions' texts and\n"
    "                    accepted pronunciations (DIR/catalogue.json)\n"
    "  --phrase TEXT     a phrase the recognizer may return (repeatable; adds to --content)\n"
    "  --key-file PATH   file holding the only API key accepted (preferred)\n"
    "  --key KEY         the key itself (visible to other users in the process list)\n"
    "                    (KELIME_SPEECH_KEY in the environment works too)\n"
    "  --host ADDR       address to listen on (default 127.0.0.1)\n"
    "  --port N          port (default 8091; 0 picks a free one)\n"
    "  --model-dir DIR   the recognizer's model folder (default: the system's)\n";

// Status 2 marks a bad command line or unreadable input; a server that cannot bind or listen ends
// with 1.
int usageError(const std::string& message) {
    std::fprintf(stderr, "kelime-speech-server: %s\n%s", message.c_str(), kUsage);
    return 2;
}

std::string trimmed(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

// A signal handler receives no context of its own, so it reaches the server through this pointer.
SpeechServer* gServer = nullptr;

void onSignal(int) {
    if (gServer) gServer->stop();
}

}  // namespace

int main(int argc, char** argv) {
    SpeechServerOptions options;
    // Read before the arguments, so --key or --key-file replaces it. If both are given, the later
    // one wins.
    if (const char* env = std::getenv("KELIME_SPEECH_KEY")) options.apiKey = env;
    std::string contentDir;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Apart from help, each option takes a value, so the loop moves in pairs. This check keeps
        // argv[++i] within the arguments.
        if (i + 1 >= argc) return usageError("missing value for " + arg);
        std::string v = argv[++i];
        if (arg == "--content") {
            contentDir = v;
        } else if (arg == "--phrase") {
            options.phrases.push_back(v);
        } else if (arg == "--key") {
            options.apiKey = v;
        } else if (arg == "--key-file") {
            std::ifstream in(v, std::ios::binary);
            if (!in) return usageError("cannot read the key file " + v);
            std::ostringstream text;
            text << in.rdbuf();
            // Key files often end in a newline, which would otherwise become part of the key and
            // make each comparison fail.
            options.apiKey = trimmed(text.str());
        } else if (arg == "--host") {
            options.host = v;
        } else if (arg == "--port") {
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), options.port);
            // from_chars stops at the first character it cannot use, so "80a" parses as 80 and
            // only the end pointer shows the leftover. A value such as 70000 parses fully and is
            // caught by the range test.
            if (ec != std::errc() || p != v.data() + v.size() || options.port < 0 ||
                options.port > 65535)
                return usageError("bad port: " + v);
        } else if (arg == "--model-dir") {
            options.modelDir = v;
        } else {
            return usageError("unknown option " + arg);
        }
    }
    if (options.apiKey.empty())
        return usageError("no API key (--key-file, --key or KELIME_SPEECH_KEY)");
    // Done before the server is created, ahead of the first message it could log.
    engine::log::addSecret(options.apiKey);
    if (!contentDir.empty()) {
        std::ifstream in(contentDir + "/catalogue.json", std::ios::binary);
        if (!in) return usageError("cannot read " + contentDir + "/catalogue.json");
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        auto phrases = phrasesFromCatalogue(text.str(), error);
        // phrasesFromCatalogue sets the error whenever it returns nothing, so there is a message
        // to print here.
        if (phrases.empty()) return usageError(error);
        // Content phrases are added after those from --phrase, whatever the order of the options.
        options.phrases.insert(options.phrases.end(), phrases.begin(), phrases.end());
    }
    if (options.phrases.empty()) return usageError("no phrases (--content or --phrase)");

    SpeechServer server(options);
    // bind() logs its own reasons where it finds a fault with the grammar or the port, so only the
    // status is returned here.
    if (!server.bind()) return 1;
    // Set before the handlers are installed, so a signal that reaches them finds the server.
    gServer = &server;
    signal(SIGINT, onSignal);
    signal(SIGTERM, onSignal);
    // Prints the port really bound, which differs from the option when that was 0. The flush
    // matters when stdout is a pipe: buffered output would leave a waiting parent process without
    // this line.
    std::printf("listening on http://%s:%d\n", options.host.c_str(), server.port());
    std::fflush(stdout);
    // Blocks here until a signal calls stop() or listening fails.
    return server.listen() ? 0 : 1;
}
