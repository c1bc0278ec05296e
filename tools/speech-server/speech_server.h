#pragma once
// The stand-in cloud speech service: answers recognize requests as the real one does, decoding the
// LINEAR16 audio with the on-device recognizer and a grammar of the content's words.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace game {
class SphinxDecoder;
}

namespace kelime::tools {

struct SpeechServerOptions {
    std::string host = "127.0.0.1";
    /// TCP port; 0 picks a free one (see SpeechServer::port()).
    int port = 8091;
    /// The only API key accepted. Never logged.
    std::string apiKey;
    /// The phrases the recognizer may return.
    std::vector<std::string> phrases;
    /// The recognizer's model folder (empty: the system's).
    std::string modelDir;
};

/// The phrases a project's voice-answer questions accept: each question's text and the
/// ';'-separated pronunciations of its description, from a catalogue.json. Empty on a bad file
/// (with `error` set).
std::vector<std::string> phrasesFromCatalogue(const std::string& catalogueJson, std::string& error);

class SpeechServer {
  public:
    explicit SpeechServer(SpeechServerOptions options);
    ~SpeechServer();
    /// Loads the recognizer and binds the socket; false (and logs) on failure.
    bool bind();
    /// Serves until stop(); call after bind().
    bool listen();
    /// Ends listen() (also one that has not begun yet). Any thread.
    void stop();
    /// True once listen() accepts requests.
    bool isRunning() const;
    int port() const { return port_; }
    /// The reply body and status for one request (what the HTTP handler sends). Any thread.
    int handle(const std::string& key, const std::string& body, std::string& reply);

  private:
    SpeechServerOptions options_;
    std::unique_ptr<httplib::Server> http_;
    std::mutex decoderMutex_;
    std::unique_ptr<game::SphinxDecoder> decoder_;
    int port_ = 0;
    unsigned long requests_ = 0;
    std::mutex runMutex_;
    bool stopped_ = false, entered_ = false;
    std::atomic<bool> finished_{false};
};

}  // namespace kelime::tools
