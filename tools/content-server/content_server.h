#pragma once
// The stand-in content server: catalogue request, media and archive files, a probe, fault modes.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "tools/content-server/fault.h"
#include "tools/content-server/project.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace kelime::tools {

/// Settings of one server run.
struct ServerOptions {
    /// Address to listen on; loopback unless a LAN deployment asks for more.
    std::string host = "127.0.0.1";
    /// TCP port; 0 picks a free one (see ContentServer::port()).
    int port = 8080;
    /// Base address written into catalogue addresses, without trailing slash. Empty: derived
    /// from host and port ("http://HOST:PORT").
    std::string publicUrl;
    /// The speech API key carried in `mesaj`. Never logged.
    std::string speechKey;
    /// Value of `SpeechApiSelect` (2 selects the cloud recognizer in the game).
    int speechSelect = 1;
    /// Fault applied to every request whose path starts with `runFaultPrefix` and that carries
    /// no X-Fault header of its own.
    Fault runFault;
    std::string runFaultPrefix = "/";
    /// Honour X-Fault headers. Empty: only while listening on a loopback address, so a server
    /// on a LAN cannot be stalled by any client that sends the header.
    std::optional<bool> faultHeader;
    /// Path answering 204 for the game's connectivity probe.
    std::string probePath = "/generate_204";
    /// Send `ek` as JSON text (a string) instead of an object; the game accepts both.
    bool ekAsText = false;
    /// Worker threads; each open keep-alive connection holds one.
    int threads = 64;
};

/// Serves one project directory over HTTP/1.1. Thread-safe: requests run on a pool of workers.
class ContentServer {
  public:
    /// Takes the project and the settings; does not bind yet.
    ContentServer(Project project, ServerOptions options);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    /// Binds the listening socket. Returns false (and logs) when the address cannot be bound.
    bool bind();
    /// Serves until stop() is called; call after bind(). Returns false on a listening failure.
    bool run();
    /// Any thread: ends run() and cuts slow replies (drip, delay) short.
    void stop();

    /// The bound port (valid after bind()).
    int port() const { return port_; }
    /// The base address that catalogue addresses use, without trailing slash.
    std::string baseUrl() const;

  private:
    void routes();
    void serveFile(const httplib::Request& req, httplib::Response& res, bool archive);
    void getData(const httplib::Request& req, httplib::Response& res);
    struct Body;
    void reply(const httplib::Request& req, httplib::Response& res, int status,
               std::shared_ptr<Body> body, const std::string& contentType);
    bool sleepFor(double seconds) const;

    Project project_;
    ServerOptions options_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = -1;
    bool faultHeader_ = false;
    std::atomic<bool> stopping_{false};
};

}  // namespace kelime::tools
