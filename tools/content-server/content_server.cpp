/*
 * Answers a game's catalogue request, media and archive downloads and a connectivity probe over
 * HTTP, and can spoil replies on purpose to exercise a client's error handling. The constructor
 * registers the routes; bind() must succeed before run(), and stop() may come from another thread.
 * The route handlers build a Body and pass it to reply(), which logs the request, picks the fault
 * and sends the body piece by piece through a callback. That callback runs after reply() has
 * returned, so it shares ownership of the Body. All waiting goes through sleepFor(), which watches
 * the stopping_ flag so that slow replies end when the server stops.
 */
#include "tools/content-server/content_server.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <fcntl.h>
#include <unistd.h>

#include <httplib.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/log.h"

namespace kelime::tools {

namespace {

// Upper limit for one piece of a reply, and so for the buffer each worker thread keeps.
constexpr std::size_t kChunkBytes = 256 * 1024;

std::string contentTypeFor(const std::string& name) {
    auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    // The extension is compared in lower case, so "a.JPG" gives image/jpeg. The lambda takes
    // unsigned char because tolower is undefined for negative char values.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "mp3") return "audio/mpeg";
    if (ext == "zip") return "application/zip";
    if (ext == "json") return "application/json";
    return "application/octet-stream";
}

}  // namespace

/// A reply body: a file read piecewise with pread, or a text held in memory.
struct ContentServer::Body {
    // -1 marks a body held in `text`; read() and the destructor both decide by this value.
    int fd = -1;
    std::string text;
    std::uint64_t size = 0;

    static std::shared_ptr<Body> ofText(std::string text) {
        auto body = std::make_shared<Body>();
        // The size is taken before the move, which leaves `text` with unspecified contents.
        body->size = text.size();
        body->text = std::move(text);
        return body;
    }
    static std::shared_ptr<Body> ofFile(const std::filesystem::path& path) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // Null tells serveFile() to answer 404.
        if (fd < 0) return nullptr;
        auto body = std::make_shared<Body>();
        body->fd = fd;
        // The size is fixed when the file is opened. Bytes appended later are not sent, and the
        // announced length stays the same for the whole reply.
        off_t end = ::lseek(fd, 0, SEEK_END);
        body->size = end < 0 ? 0 : std::uint64_t(end);
        return body;
    }
    ~Body() {
        // Runs when the last shared_ptr goes, which can be the copy held by the reply callback, so
        // the file stays open until the transfer is over.
        if (fd >= 0) ::close(fd);
    }
    /// Reads up to `len` bytes at `offset` into `out`; returns the count, 0 on error or end.
    std::size_t read(std::uint64_t offset, char* out, std::size_t len) const {
        // This check must come first: the next line subtracts offset from size, and the unsigned
        // result would wrap for an offset past the end. With size 100, offset 90 and len 64, the
        // read is limited to 10 bytes.
        if (offset >= size) return 0;
        len = std::size_t(std::min<std::uint64_t>(len, size - offset));
        if (fd < 0) {
            std::copy_n(text.data() + offset, len, out);
            return len;
        }
        std::size_t done = 0;
        while (done < len) {
            // pread may return fewer bytes than asked, so the loop goes on until the piece is full
            // or the file ends or fails. Passing the offset each time leaves the descriptor's own
            // position unused.
            ssize_t n = ::pread(fd, out + done, len - done, off_t(offset + done));
            if (n <= 0) break;
            done += std::size_t(n);
        }
        return done;
    }
};

ContentServer::ContentServer(Project project, ServerOptions options)
    : project_(std::move(project)),
      options_(std::move(options)),
      server_(std::make_unique<httplib::Server>()) {
    while (options_.publicUrl.size() > 1 && options_.publicUrl.back() == '/')
        options_.publicUrl.pop_back();
    const std::string& h = options_.host;
    bool loopback = h == "localhost" || h == "::1" || h.rfind("127.", 0) == 0;
    // An explicit setting wins either way; without one, X-Fault is honoured only for a loopback
    // host.
    faultHeader_ = options_.faultHeader.value_or(loopback);
    int threads = std::max(2, options_.threads);
    // The server takes ownership of the returned pool and deletes it. The thread count is captured
    // by value because the factory is called later, when the server starts listening.
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(std::size_t(threads)); };
    server_->set_tcp_nodelay(true);
    routes();
}

namespace {
// The HTTP library listens with a backlog of 5, so a tablet that opens a whole activity's
// downloads at once gets some connects dropped and retried a second later. Linux takes a larger
// backlog from a second listen() on the same socket.
void widenBacklog(int port) {
    // The socket is found by trying descriptors from 3 up, past the standard streams. Closed
    // descriptors and non-sockets fail getsockopt and are skipped. SO_ACCEPTCONN is set only once
    // a socket listens, so this has to run after the library's own listen().
    for (int fd = 3; fd < 4096; ++fd) {
        int listening = 0;
        socklen_t optLen = sizeof listening;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &optLen) != 0 || !listening)
            continue;
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) continue;
        int bound =
            addr.ss_family == AF_INET    ? ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port)
            : addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                                         : -1;
        if (bound == port) listen(fd, 512);
    }
}
}  // namespace

ContentServer::~ContentServer() {
    stop();
}

bool ContentServer::bind() {
    // With port 0 the system picks the port, and port_ holds the real number for baseUrl() and
    // port(). Both branches leave a value of 0 or less on failure.
    if (options_.port == 0) {
        port_ = server_->bind_to_any_port(options_.host);
    } else {
        port_ = server_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
    }
    if (port_ <= 0) {
        engine::log::error("cannot listen on " + options_.host + ":" +
                           std::to_string(options_.port));
        return false;
    }
    widenBacklog(port_);
    return true;
}

bool ContentServer::run() {
    return server_->listen_after_bind();
}

void ContentServer::stop() {
    // The flag is set before the server is told to stop, so workers waiting in sleepFor() or about
    // to write another piece give up instead of holding up the shutdown.
    stopping_.store(true, std::memory_order_release);
    if (server_) server_->stop();
}

std::string ContentServer::baseUrl() const {
    if (!options_.publicUrl.empty()) return options_.publicUrl;
    std::string host = options_.host;
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return "http://" + host + ":" + std::to_string(port_);
}

// Returns true after the full time and false as soon as a stop is noticed. It sleeps in slices of
// at most 20 ms, so a long delay reacts to stop() quickly. With zero seconds it only reports
// whether the server is stopping.
bool ContentServer::sleepFor(double seconds) const {
    using clock = std::chrono::steady_clock;
    auto end = clock::now() +
               std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
    while (clock::now() < end) {
        if (stopping_.load(std::memory_order_acquire)) return false;
        auto left = end - clock::now();
        std::this_thread::sleep_for(std::min<clock::duration>(left, std::chrono::milliseconds(20)));
    }
    return !stopping_.load(std::memory_order_acquire);
}

void ContentServer::routes() {
    server_->Get(options_.probePath, [this](const httplib::Request& req, httplib::Response& res) {
        reply(req, res, 204, Body::ofText(""), "text/plain");
    });
    auto data = [this](const httplib::Request& req, httplib::Response& res) { getData(req, res); };
    server_->Post("/api/values/getData", data);
    // Browsers and curl without -X POST can look at the catalogue too.
    server_->Get("/api/values/getData", data);
    // The pattern captures exactly one path segment, which serveFile() takes from matches[1] as
    // the file name.
    server_->Get(R"(/media/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        serveFile(req, res, false);
    });
    server_->Get(
        R"(/archives/([^/]+))",
        [this](const httplib::Request& req, httplib::Response& res) { serveFile(req, res, true); });
    server_->set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (res.status == 404 && res.body.empty()) {
            engine::log::info(req.method + " " + req.path + " -> 404");
            res.set_content("not found\n", "text/plain");
        }
    });
}

void ContentServer::serveFile(const httplib::Request& req, httplib::Response& res, bool archive) {
    std::string name = req.matches.size() > 1 ? std::string(req.matches[1]) : std::string();
    auto path = archive ? project_.archiveFile(name) : project_.mediaFile(name);
    std::shared_ptr<Body> body = path ? Body::ofFile(*path) : nullptr;
    if (!body) {
        reply(req, res, 404, Body::ofText("not found\n"), "text/plain");
        return;
    }
    reply(req, res, 200, body, contentTypeFor(name));
}

void ContentServer::getData(const httplib::Request& req, httplib::Response& res) {
    nlohmann::ordered_json envelope;
    std::string projectId = req.get_param_value("projectId");
    if (projectId != project_.projectId()) {
        // An unknown caller gets no key: the key belongs to the project's own pupils.
        envelope = {{"sonuc", false}, {"mesaj", ""}, {"ek", nullptr}};
        reply(req, res, 200, Body::ofText(envelope.dump()), "application/json; charset=utf-8");
        return;
    }
    // An empty `since` asks for every archive. That happens for firstDownload=1 and also for a
    // date that does not parse, so a bad date costs extra downloads rather than missing files.
    std::optional<CivilSeconds> since;
    if (req.get_param_value("firstDownload") != "1") {
        std::string raw = req.get_param_value("lastUpdateDate");
        since = parseGameDate(raw);
        if (!since)
            engine::log::warning("lastUpdateDate \"" + raw +
                                 "\" does not read; listing every archive");
    }
    auto listed = project_.archives(since);
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    std::uint64_t total = 0;
    for (const auto& a : listed) {
        // The game replaces "~" with its base address, so the path must start with "/".
        files.push_back({{"url", "~/archives/" + a.entry.file}, {"size", a.size}});
        total += a.size;
    }
    nlohmann::ordered_json ek = {{"projeJson", project_.catalogueText(baseUrl())},
                                 {"downloadFiles", files},
                                 {"totalSize", total},
                                 {"SpeechApiSelect", options_.speechSelect}};
    envelope = {{"sonuc", true}, {"mesaj", options_.speechKey}};
    if (options_.ekAsText) {
        // Here `ek` becomes a string that contains JSON, so the client has to parse it a second
        // time.
        envelope["ek"] = ek.dump();
    } else {
        envelope["ek"] = std::move(ek);
    }
    reply(req, res, 200, Body::ofText(envelope.dump()), "application/json; charset=utf-8");
}

void ContentServer::reply(const httplib::Request& req, httplib::Response& res, int status,
                          std::shared_ptr<Body> body, const std::string& contentType) {
    // The query is logged for the request's dates; it never carries the speech key, and the
    // reply body (which does) is never logged.
    std::string line = req.method + " " + req.path;
    if (!req.params.empty()) {
        const char* sep = "?";
        for (const auto& [k, v] : req.params) {
            line += sep + k + "=" + v;
            sep = "&";
        }
    }
    Fault fault;
    // The order of the branches sets the precedence. A request with an X-Fault header never gets
    // the run fault, even when the header is ignored, and a header that does not parse ends in 400
    // instead of a normal reply.
    if (req.has_header("X-Fault") && !faultHeader_) {
        line += " (X-Fault header ignored)";
    } else if (req.has_header("X-Fault")) {
        std::string error;
        auto parsed = parseFault(req.get_header_value("X-Fault"), &error);
        if (!parsed) {
            engine::log::warning(line + " -> 400: " + error);
            res.status = 400;
            res.set_content(error + "\n", "text/plain");
            return;
        }
        fault = *parsed;
    } else if (req.path.rfind(options_.runFaultPrefix, 0) == 0) {
        fault = options_.runFault;
    }

    std::string type = contentType;
    if (fault.html) {
        // What a captive portal or a login wall answers for any address: 200 and a page.
        status = 200;
        type = "text/html; charset=utf-8";
        body = Body::ofText(
            "<!DOCTYPE html>\n<html><head><title>Giriş</title></head><body><form "
            "method=\"post\" action=\"/login\"><p>Ağa bağlanmak için giriş yapın.</p><input "
            "name=\"user\"><input name=\"pass\" type=\"password\"></form></body></html>\n");
    }
    // Comes after the html case, so when both are set the faulty status and its short text replace
    // the page.
    if (fault.status) {
        status = *fault.status;
        body = Body::ofText("fault: status " + std::to_string(status) + "\n");
    }
    line += " -> " + std::to_string(status) + ", " + std::to_string(body->size) + " bytes";
    if (fault.any()) line += " [fault " + fault.describe() + "]";
    engine::log::info(line);

    // The wait holds this worker thread. If the server stops meanwhile, the request ends with 503
    // and no body.
    if (fault.delaySec > 0 && !sleepFor(fault.delaySec)) {
        res.status = 503;
        return;
    }
    res.status = status;
    // These replies carry no body, so the body faults below do not apply. For HEAD the length is
    // set by hand, because no content is attached from which it could be derived.
    if (status == 204 || status == 304 || req.method == "HEAD") {
        if (status != 204 && status != 304)
            res.set_header("Content-Length", std::to_string(body->size));
        return;
    }

    const std::uint64_t size = body->size;
    std::uint64_t stopAt = size;
    bool cut = false;
    if (fault.shortBody || fault.closeHalf) {
        // For 1000 bytes this stops at 500; together with a closeAfter of 300 the smaller limit
        // wins and it stops at 300.
        stopAt = size / 2;
        cut = true;
    }
    if (fault.closeAfter) {
        stopAt = std::min<std::uint64_t>(stopAt, *fault.closeAfter);
        cut = true;
    }
    // Surplus bytes need an announced length to exceed, so chunked replies are left out, and a cut
    // reply never reaches its end.
    const bool extra = fault.longBody && !fault.noLength && !cut;
    // The largest 64-bit value stands for no stall, since no offset gets that far.
    const std::uint64_t stallAt = fault.stallAfter ? *fault.stallAfter : ~std::uint64_t(0);
    const double bps = fault.dripBytesPerSec;
    // A slowed reply goes out in about 20 pieces a second: 100000 bytes per second gives pieces of
    // 5000 bytes, each followed by a 0.05 s sleep. The lower bound of 1 keeps very low rates
    // moving, as 10 bytes per second would otherwise round down to an empty piece.
    const std::size_t chunk =
        bps > 0 ? std::size_t(std::clamp(bps / 20.0, 1.0, double(kChunkBytes))) : kChunkBytes;

    // Writes the next piece at `offset`; false ends the reply and drops the connection.
    auto writeNext = [this, body, size, stopAt, cut, extra, bps, chunk, stallAt](
                         std::uint64_t offset, httplib::DataSink& sink, bool chunked) -> bool {
        // Returning false makes httplib give up on the reply and close the connection, which is
        // how both a cut and a shutdown take effect.
        if (stopping_.load(std::memory_order_acquire)) return false;
        if (offset >= stallAt) {
            // Nothing more, the connection held open until the client seems gone, the server
            // stops, or ten minutes pass (each stall holds one worker thread).
            for (int i = 0; i < 12000 && sink.is_writable() && sleepFor(0.05); ++i) {
            }
            return false;
        }
        if (offset >= stopAt) {
            if (cut) return false;
            // done() sends the final chunk that marks a complete reply; a cut reply returns before
            // it, so the client can tell that the body is incomplete.
            if (chunked) sink.done();
            return true;
        }
        // A body of 1000000 bytes goes out as three pieces of 262144 and a last one of 213568. The
        // next line also ends a piece exactly at the stall point, so the following call starts
        // there and stalls.
        std::size_t want = std::size_t(std::min<std::uint64_t>(chunk, stopAt - offset));
        if (stallAt > offset) want = std::size_t(std::min<std::uint64_t>(want, stallAt - offset));
        // One buffer per worker thread, grown when needed, saves an allocation for each piece.
        thread_local std::vector<char> buf;
        if (buf.size() < want) buf.resize(want);
        std::size_t got = body->read(offset, buf.data(), want);
        // Nothing read before stopAt means the file shrank or failed, so the promised bytes cannot
        // be delivered.
        if (got == 0) return false;
        if (!sink.write(buf.data(), got)) return false;
        if (bps > 0 && !sleepFor(double(got) / bps)) return false;
        if (offset + got >= size && extra) {
            // httplib stops calling once the announced length is reached, so the surplus goes
            // out with the last piece and the connection is closed behind it.
            std::string surplus(kLongExtraBytes, 'X');
            sink.write(surplus.data(), surplus.size());
            return false;
        }
        // Ends the chunked reply together with its last piece.
        if (chunked && offset + got >= stopAt && !cut) sink.done();
        return true;
    };

    if (fault.noLength) {
        res.set_chunked_content_provider(type,
                                         [writeNext](std::size_t offset, httplib::DataSink& sink) {
                                             return writeNext(offset, sink, true);
                                         });
    } else if (size == 0) {
        res.set_content("", type);
    } else {
        // The full size is announced even when stopAt is smaller. A 1000-byte file cut in half
        // promises 1000 bytes, sends 500 and drops the connection.
        res.set_content_provider(
            std::size_t(size), type,
            [writeNext](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                return writeNext(offset, sink, false);
            });
    }
}

}  // namespace kelime::tools
