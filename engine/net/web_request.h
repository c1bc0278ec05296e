#pragma once
// HTTP GET and POST over libcurl: asynchronous on one shared worker thread with the completion
// applied on the game thread, or blocking on the calling thread.
//
//     auto req = engine::WebRequest::get(url);
//     req->send();            // game thread; returns at once
//     co_await req;           // or poll req->isDone() once per frame
//     if (req->ok()) use(req->body()); else log::error(req->error());
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// One HTTP request and, once done, its response. Redirects are followed (up to 10, http and
/// https only), the proxy comes from the environment, TLS peers and host names are always
/// verified. Configure it before send() or perform(); the configuration is not read again.
/// Response members are valid once isDone() is true; read them on the thread that observed it.
class WebRequest : public std::enable_shared_from_this<WebRequest> {
  public:
    enum class Method { Get, Post };
    /// Receives the body piece by piece on the transfer's worker thread (never the game thread);
    /// return false to abort the transfer (it then fails). The view is valid during the call only.
    using ChunkFn = std::function<bool(std::string_view chunk)>;
    /// Runs on the game thread once, after the completion has been applied.
    using DoneFn = std::function<void(WebRequest&)>;
    using Headers = std::vector<std::pair<std::string, std::string>>;

    /// A GET of `url`. Blanks and bytes outside printable ASCII in the URL are percent-encoded.
    static std::shared_ptr<WebRequest> get(std::string url);
    /// A POST of `body` (may be empty: sent with Content-Length 0) with the given content type.
    static std::shared_ptr<WebRequest> post(std::string url, std::string body,
                                            std::string contentType = "application/json");

    /// Process-wide defaults for requests created afterwards: connect and total time-outs in
    /// seconds (0 = no limit). Initially 15 s to connect and 60 s in total. Any thread.
    static void setDefaultTimeouts(double connectSec, double totalSec);
    static double defaultConnectTimeout();
    static double defaultTotalTimeout();
    /// The User-Agent of requests started afterwards ("name/version"; "" sends none). Set by the
    /// program at start. Any thread.
    static void setUserAgent(std::string userAgent);
    /// Starts opening libcurl on the transfer worker, so the first request does not wait for it,
    /// and ends holdLibraryUntilPrepared(); returns at once. Without a hold libcurl is otherwise
    /// opened by the first request. Any thread.
    static void prepare();
    /// Until prepare(), the transfer worker does not open libcurl: requests sent meanwhile wait
    /// in its queue. For a program start, so the library's loading does not share the machine
    /// with the first frame. perform() is not held. Call before the first request.
    static void holdLibraryUntilPrepared();
    /// Stops the transfer worker before the program ends, waiting for it to finish opening
    /// libcurl if it is: a TLS library still initialising while the process exits can crash.
    /// Requests in flight are dropped (their completion never comes); send none afterwards.
    /// Game thread, once, before returning from main.
    static void shutdown();

    /// Adds a request header (replaces nothing; libcurl's own headers give way to one of the same
    /// name, e.g. "Accept").
    WebRequest& setHeader(std::string name, std::string value);
    /// Time allowed to connect, in seconds; 0 = no limit.
    WebRequest& setConnectTimeout(double sec);
    /// Time allowed for the whole transfer, in seconds; 0 = no limit.
    WebRequest& setTimeout(double sec);
    /// Whether 3xx replies are followed (default true).
    WebRequest& setFollowRedirects(bool follow);
    /// The largest body accepted, in bytes; 0 = no limit (the default). A reply that announces
    /// more, or sends more, fails at once ("larger than the limit"): nothing past the limit is
    /// kept or handed to onChunk, and tooLarge() is true.
    WebRequest& setMaxBodyBytes(std::int64_t bytes);
    /// Fails the transfer ("stalled", timedOut()) when fewer than `bytesPerSec` arrive over the
    /// last `windowSec` seconds, at any point after connecting: a stall ends it within about the
    /// window (the shared worker looks about once a second), a slow but moving transfer goes on.
    /// 0 switches it off (the default).
    WebRequest& setLowSpeedLimit(double bytesPerSec, double windowSec);
    /// For perform(): `stop` is asked about ten times a second on the calling thread, and a true
    /// answer ends the transfer within that time with the error "cancelled". Set before perform().
    WebRequest& abortWhen(std::function<bool()> stop);
    /// Streams the body to `fn` instead of keeping it in body(). See ChunkFn for the thread.
    WebRequest& onChunk(ChunkFn fn);
    /// Called on the game thread when the request is done (also when it failed or was cancelled
    /// after the callback had been set; cancel() drops it).
    WebRequest& onDone(DoneFn fn);

    /// Game thread: starts the transfer on the shared worker and returns at once. The worker keeps
    /// the request alive until its completion has been applied, so the caller may drop its
    /// pointer. Counts one PendingWork until then. A second call does nothing.
    void send();
    /// Blocking form for worker threads (any thread): runs the transfer on its own handle, fills
    /// the response and returns ok(). Does not call onDone. Not combined with send().
    bool perform();
    /// Game thread: stops the transfer. The request becomes done (error "cancelled") at the next
    /// drain, or at once if it was never sent; onDone and onChunk are dropped first, so neither
    /// runs once cancel() has returned.
    void cancel();

    /// True once the completion has been applied (async) or perform() has returned.
    bool isDone() const { return done_.load(std::memory_order_acquire); }
    /// True when an HTTP exchange took place (whatever its status).
    bool transportOk() const { return transportOk_; }
    /// True when the exchange took place and the status is 2xx.
    bool ok() const { return transportOk_ && status_ >= 200 && status_ < 300; }
    /// The final HTTP status, 0 when no exchange took place.
    long status() const { return status_; }
    /// Empty when ok(); otherwise what went wrong, e.g. "GET http://h/x?key=***: HTTP 404" or the
    /// transport error. Secrets in the URL are redacted.
    const std::string& error() const { return error_; }
    /// The body received (empty when streamed with onChunk).
    const std::string& body() const { return body_; }
    /// Moves the body out.
    std::string takeBody() { return std::move(body_); }
    /// Headers of the final response, in order, names as sent.
    const Headers& responseHeaders() const { return headers_; }
    /// The first response header of that name (case-insensitive), if any.
    std::optional<std::string> responseHeader(std::string_view name) const;
    /// The announced Content-Length of the final response, -1 if none (yet). Any thread.
    std::int64_t contentLength() const { return contentLength_.load(std::memory_order_acquire); }
    /// Body bytes received so far. Any thread, also while in flight.
    std::int64_t bytesReceived() const { return received_.load(std::memory_order_acquire); }
    /// True when the transfer failed on a time-out or the low-speed limit.
    bool timedOut() const { return timedOut_; }
    /// True when the reply was refused for being larger than setMaxBodyBytes.
    bool tooLarge() const { return tooLarge_; }
    /// The URL as requested (after blank encoding). Contains secrets: never log it raw.
    const std::string& url() const { return url_; }
    /// The URL with key= values replaced by "***", for logs and messages.
    std::string redactedUrl() const;
    Method method() const { return method_; }

    /// Use get() or post().
    WebRequest(Method method, std::string url);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    /// What a transfer produced; applied to the request on the thread that owns it.
    struct Result {
        bool transportOk = false;
        long status = 0;
        std::string error;
        std::string body;
        Headers headers;
        bool tooLarge = false;
        bool timedOut = false;
    };

  private:
    friend class NetWorker;
    friend struct Transfer;
    void apply(Result result);

    Method method_;
    std::string url_;
    std::string body_;
    std::string requestBody_;
    Headers requestHeaders_;
    double connectTimeoutSec_;
    double totalTimeoutSec_;
    bool followRedirects_ = true;
    std::int64_t maxBodyBytes_ = 0;
    double lowSpeedBytesPerSec_ = 0;
    double lowSpeedWindowSec_ = 0;
    std::function<bool()> abortWhen_;
    bool tooLarge_ = false;
    bool timedOut_ = false;
    bool sent_ = false;
    DoneFn onDone_;

    std::mutex chunkMutex_;
    ChunkFn onChunk_;
    std::atomic<bool> cancelled_{false};

    std::atomic<bool> done_{false};
    std::atomic<std::int64_t> contentLength_{-1};
    std::atomic<std::int64_t> received_{0};
    bool transportOk_ = false;
    long status_ = 0;
    std::string error_;
    Headers headers_;
};

}  // namespace engine
