/*
 * Carries out HTTP requests with libcurl, either on one shared worker thread or inside the calling
 * thread. send() queues the request for NetWorker, whose loop drives one Transfer per request;
 * complete() then posts the result to the game thread, where apply() stores it and calls onDone.
 * perform() runs a Transfer of its own to the end and stores the result itself, without onDone.
 * Cancelling is a flag in the request that the libcurl callbacks and apply() read. PendingWork is
 * raised in send() or cancel() and lowered in apply(), so each such request must reach apply()
 * once.
 */
#include "engine/net/web_request.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/net/curl_library.h"

namespace engine {

namespace {

// Seconds. The constructor copies both defaults, so a change reaches only requests made
// afterwards.
std::atomic<double> gConnectTimeoutSec{15.0};
std::atomic<double> gTotalTimeoutSec{60.0};

// Whether the worker waits for prepare() before it opens libcurl (holdLibraryUntilPrepared).
std::mutex gHoldMutex;
std::condition_variable gHoldChanged;
bool gHold = false;
// Set once the worker exists, so shutdown() does not make one.
std::atomic<bool> gWorkerMade{false};

std::mutex& userAgentMutex() {
    static std::mutex m;
    return m;
}
std::string& userAgentText() {
    static std::string agent;
    return agent;
}
// Returns a copy, since a reference would be read after the lock is gone.
std::string userAgent() {
    std::lock_guard lock(userAgentMutex());
    return userAgentText();
}

// How often a blocking transfer looks at its abort question while nothing arrives.
constexpr int kAbortPollMs = 100;

// Escapes control characters, spaces and non-ASCII bytes only: "a b" becomes "a%20b". A '%' passes
// through, so a URL that is already encoded is not encoded twice.
std::string encodeUrl(std::string_view url) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    // Unsigned, or bytes from 0x80 up could be negative and index outside `hex`.
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7f) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

// The sizes are compared first because std::equal reads as many characters from `b` as `a` has.
// The casts are needed as tolower is undefined for negative values.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
           });
}

// The result points into the caller's text. Line ends are stripped as well, which turns the "\r\n"
// that closes a header block into an empty view; onHeader relies on that.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

const char* methodName(WebRequest::Method m) {
    return m == WebRequest::Method::Post ? "POST" : "GET";
}

// Why a request could not be made at all (no libcurl, or it would not start).
std::string unavailableReason() {
    // The reason is empty when the library did open but a multi handle could not be made.
    const std::string& why = CurlLibrary::systemError();
    return why.empty() ? "cannot start a libcurl transfer" : why;
}

}  // namespace

/// One transfer's libcurl handle and what it has produced so far; touched by one thread only.
struct Transfer {
    const CurlLibrary& curl;
    std::shared_ptr<WebRequest> req;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    // libcurl writes here for as long as the handle exists; the destructor cleans the handle up
    // before this member goes.
    char errbuf[CURL_ERROR_SIZE] = {};
    WebRequest::Result result;
    // Settled when the transfer is made. If cancel() clears the chunk callback later, onWrite
    // refuses the data instead of starting to collect it in the body.
    bool streaming = false;
    // Content-Length of the response being read, or -1 when it is absent or not a plain number.
    std::int64_t announced = -1;
    bool chunked = false;
    // Set when the body was refused for its size; the error text says so.
    bool overLimit = false;

    Transfer(const CurlLibrary& c, std::shared_ptr<WebRequest> r) : curl(c), req(std::move(r)) {
        easy = curl.easy_init();
        streaming = bool(req->onChunk_);
    }
    ~Transfer() {
        // libcurl uses the list without copying it, so it is held until the transfer is over.
        if (headerList) curl.slist_free_all(headerList);
        if (easy) curl.easy_cleanup(easy);
    }
    // Not copyable: setup() hands `this` and errbuf to libcurl, so the object must stay where it
    // is.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Returning anything but `n` makes libcurl end the transfer with an error; the flags set here
    // let finish() tell why.
    static size_t onWrite(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        size_t n = size * count;
        WebRequest& r = *t->req;
        const std::int64_t max = r.maxBodyBytes_;
        // The limit itself is allowed. With a limit of 1000 and 900 bytes received, a piece of 100
        // passes and one of 200 is refused whole.
        if (max > 0 && r.received_.load(std::memory_order_relaxed) + std::int64_t(n) > max) {
            t->overLimit = true;
            return 0;
        }
        if (t->streaming) {
            // cancel() takes the same lock, so it waits for a chunk being delivered, and no chunk
            // is delivered after it has returned.
            std::lock_guard lock(r.chunkMutex_);
            if (r.cancelled_.load(std::memory_order_acquire) || !r.onChunk_) return 0;
            bool keepGoing = false;
            // An exception must not travel through libcurl's C code, so it is turned into a
            // refusal.
            try {
                keepGoing = r.onChunk_(std::string_view(data, n));
            } catch (...) {
                keepGoing = false;
            }
            if (!keepGoing) return 0;
        } else {
            try {
                t->result.body.append(data, n);
            } catch (...) {
                return 0;
            }
        }
        // Counted only once accepted; the size limit and the low-speed check both build on this
        // total.
        r.received_.fetch_add(std::int64_t(n), std::memory_order_acq_rel);
        return n;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        size_t n = size * count;
        std::string_view line(data, n);
        // A status line opens a new response, also after a redirect or an interim 100 reply. What
        // the previous one left is dropped, so the result holds the last response's headers only.
        if (line.rfind("HTTP/", 0) == 0) {
            t->result.headers.clear();
            t->announced = -1;
            t->chunked = false;
            return n;
        }
        std::string_view content = trim(line);
        // The blank line ends the headers, so everything the response announced is known here.
        if (content.empty()) {
            long code = 0;
            t->curl.getLong(t->easy, CURLINFO_RESPONSE_CODE, &code);
            // A redirect about to be followed is not the answer the caller asked for, so its
            // length is neither published nor checked.
            bool redirected = code >= 300 && code < 400 && t->req->followRedirects_;
            if (!redirected) {
                // The announced length is only reported, never reserved: the body grows as it
                // arrives, so a forged length costs nothing.
                std::int64_t len = t->chunked ? -1 : t->announced;
                t->req->contentLength_.store(len, std::memory_order_release);
                const std::int64_t max = t->req->maxBodyBytes_;
                // Refuses an announced oversize before any of the body arrives. Only for 2xx: the
                // body of an error reply is still read, up to the limit in onWrite.
                if (max > 0 && len > max && code >= 200 && code < 300) {
                    t->overLimit = true;
                    return 0;
                }
            }
            return n;
        }
        size_t colon = content.find(':');
        if (colon == std::string_view::npos) return n;
        std::string_view name = trim(content.substr(0, colon));
        std::string_view value = trim(content.substr(colon + 1));
        if (iequals(name, "Content-Length")) {
            std::int64_t v = 0;
            bool digits = !value.empty();
            for (char c : value) {
                // The bound keeps v * 10 + 9 within 64 bits. One bad character voids the whole
                // value, so "12a" gives -1 and not 12.
                if (c < '0' || c > '9' || v > (INT64_MAX - 9) / 10) {
                    digits = false;
                    break;
                }
                v = v * 10 + (c - '0');
            }
            t->announced = digits ? v : -1;
        } else if (iequals(name, "Transfer-Encoding") &&
                   value.find("chunked") != std::string_view::npos) {
            t->chunked = true;
        }
        try {
            // A header sent several times gets an entry for each, in order of arrival.
            t->result.headers.emplace_back(std::string(name), std::string(value));
        } catch (...) {
            return 0;
        }
        return n;
    }

    // A non-zero return makes libcurl abort the transfer.
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(self);
        if (t->tooSlow()) return 1;
        return t->stopRequested() ? 1 : 0;
    }

    /// The low-speed check: true once fewer than the limit's bytes per second arrived over the
    /// last window, counted from the connection. Its own check rather than libcurl's, whose
    /// speed is a five-second average that lets a stall after a burst run on for seconds.
    bool tooSlow() {
        WebRequest& r = *req;
        // Once found stalled it stays so, even if bytes still arrive, because finish() takes its
        // wording from this flag.
        if (stalled) return true;
        if (r.lowSpeedBytesPerSec_ <= 0 || r.lowSpeedWindowSec_ <= 0) return false;
        const auto now = std::chrono::steady_clock::now();
        if (!connected) {
            // Stays 0 until the connection stands, so a slow connect is left to the connect
            // timeout and not taken for a stall.
            curl_off_t connectUs = 0;
            curl.getOffset(easy, CURLINFO_CONNECT_TIME_T, &connectUs);
            if (connectUs <= 0) return false;
            connected = true;
            samples.clear();
        }
        const std::int64_t got = r.received_.load(std::memory_order_relaxed);
        samples.emplace_back(now, got);
        const auto window = std::chrono::duration<double>(r.lowSpeedWindowSec_);
        // Keep one sample at least a window old as the baseline.
        while (samples.size() >= 2 && now - samples[1].first >= window) samples.pop_front();
        // With a 5 s window and samples at 0, 2, 5 and 7 s, the call at 7 s drops the first and
        // measures from 2 s.
        const auto& [since, before] = samples.front();
        const double span = std::chrono::duration<double>(now - since).count();
        // No verdict before a whole window has passed since the connection was first seen.
        if (span < r.lowSpeedWindowSec_) return false;
        // At a limit of 1000, 4000 bytes in 5 s are 800 per second and count as a stall; 5000
        // bytes just pass.
        if (double(got - before) / span >= r.lowSpeedBytesPerSec_) return false;
        stalled = true;
        return true;
    }
    bool connected = false;
    bool stalled = false;
    // Time and total bytes received, oldest first; the front is the baseline of the measurement.
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::int64_t>> samples;

    /// True once the request was cancelled; the abort question is asked by its own thread only.
    bool stopRequested() {
        WebRequest& r = *req;
        if (r.cancelled_.load(std::memory_order_acquire)) return true;
        if (blocking && r.abortWhen_ && r.abortWhen_()) {
            // Stored as a cancellation, so the question is not asked again and finish() reports
            // "cancelled".
            r.cancelled_.store(true, std::memory_order_release);
            return true;
        }
        return false;
    }
    // True for perform(): only then may abortWhen run (on the caller's thread).
    bool blocking = false;

    bool setup() {
        if (!easy) return false;
        WebRequest& r = *req;
        curl.setPointer(easy, CURLOPT_URL, r.url_.c_str());
        // Keeps libcurl from using signals for timeouts, which would disturb a program with
        // several threads.
        curl.setLong(easy, CURLOPT_NOSIGNAL, 1L);
        curl.setLong(easy, CURLOPT_FOLLOWLOCATION, r.followRedirects_ ? 1L : 0L);
        curl.setLong(easy, CURLOPT_MAXREDIRS, 10L);
        curl.setPointer(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl.setPointer(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl.setLong(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl.setLong(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // libcurl keeps its own copy of the text.
        const std::string agent = userAgent();
        curl.setPointer(easy, CURLOPT_USERAGENT, agent.empty() ? nullptr : agent.c_str());
        // libcurl takes whole milliseconds: 1.5 s becomes 1500. A 0 selects its built-in connect
        // timeout here, and no limit at all for the total below.
        curl.setLong(easy, CURLOPT_CONNECTTIMEOUT_MS, long(r.connectTimeoutSec_ * 1000));
        curl.setLong(easy, CURLOPT_TIMEOUT_MS, long(r.totalTimeoutSec_ * 1000));
        // Bodies streamed to a file come in larger pieces: fewer calls per megabyte.
        if (streaming) curl.setLong(easy, CURLOPT_BUFFERSIZE, 256L * 1024);
        curl.setPointer(easy, CURLOPT_ERRORBUFFER, errbuf);
        curl.setFunction(easy, CURLOPT_WRITEFUNCTION, &Transfer::onWrite);
        curl.setPointer(easy, CURLOPT_WRITEDATA, this);
        curl.setFunction(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl.setPointer(easy, CURLOPT_HEADERDATA, this);
        curl.setFunction(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl.setPointer(easy, CURLOPT_XFERINFODATA, this);
        // Without this libcurl never calls onProgress, and with it would go the checks for stalls
        // and cancelling inside a transfer.
        curl.setLong(easy, CURLOPT_NOPROGRESS, 0L);
        if (r.method_ == WebRequest::Method::Post) {
            curl.setLong(easy, CURLOPT_POST, 1L);
            // Only the pointer is kept, so the body must not change while the transfer runs. The
            // explicit size lets it contain zero bytes.
            curl.setPointer(easy, CURLOPT_POSTFIELDS, r.requestBody_.data());
            curl.setOffset(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.requestBody_.size()));
            // Servers that do not know 100-continue would stall a large body for a second.
            headerList = curl.slist_append(headerList, "Expect:");
        }
        for (const auto& [name, value] : r.requestHeaders_)
            headerList = curl.slist_append(headerList, (name + ": " + value).c_str());
        if (headerList) curl.setPointer(easy, CURLOPT_HTTPHEADER, headerList);
        return true;
    }

    /// Fills result from the finished handle and the libcurl code.
    void finish(CURLcode code) {
        WebRequest& r = *req;
        long status = 0;
        if (easy) curl.getLong(easy, CURLINFO_RESPONSE_CODE, &status);
        std::string prefix = std::string(methodName(r.method_)) + " " + r.redactedUrl() + ": ";
        // Being cancelled, stalled or over the limit reaches libcurl merely as a callback that
        // refused, so these flags are read before the code. The order decides when several hold: a
        // cancelled request says "cancelled" even if it had stalled.
        if (r.cancelled_.load(std::memory_order_acquire)) {
            result.transportOk = false;
            result.status = 0;
            result.error = prefix + "cancelled";
            return;
        }
        if (stalled) {
            result.transportOk = false;
            result.status = 0;
            result.timedOut = true;
            char text[96];
            std::snprintf(text, sizeof text, "stalled: less than %g bytes per second for %g s",
                          r.lowSpeedBytesPerSec_, r.lowSpeedWindowSec_);
            result.error = prefix + text;
            return;
        }
        if (overLimit) {
            result.transportOk = false;
            // Unlike the other failures this one keeps the status, as the server did answer; the
            // partial body is dropped.
            result.status = status;
            result.tooLarge = true;
            result.body.clear();
            result.error = prefix + "reply larger than the limit of " +
                           std::to_string(r.maxBodyBytes_) + " bytes";
            return;
        }
        result.status = status;
        // A reply of any status is a working transport: a 404 sets transportOk and keeps its body,
        // with "HTTP 404" as the error. CURLE_OK without a status is no HTTP answer and falls
        // through to the failure below.
        if (code == CURLE_OK && status > 0) {
            result.transportOk = true;
            if (status < 200 || status >= 300)
                result.error = prefix + "HTTP " + std::to_string(status);
            return;
        }
        result.transportOk = false;
        result.status = 0;
        result.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        std::string text = easy ? curl.easy_strerror(code) : "cannot create a transfer";
        if (errbuf[0]) text += " (" + std::string(trim(errbuf)) + ")";
        // The whole text is redacted, not just the prefix, because libcurl's message may quote
        // parts of the address.
        result.error = redactSecrets(prefix + text);
    }
};

static CURLcode runBlocking(Transfer& t);

/// The one thread with the libcurl multi handle that runs every asynchronous request. It opens
/// libcurl itself (once prepared, when held), so no request waits on the game thread for the
/// library's loading; requests sent meanwhile wait in the queue.
class NetWorker {
  public:
    static NetWorker& instance() {
        static NetWorker worker;
        return worker;
    }

    void add(std::shared_ptr<WebRequest> req) {
        CURLM* multi = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (!unavailable_) {
                incoming_.push_back(std::move(req));
                multi = multi_;
            }
        }
        // Queueing moved the pointer away, so it is still set only when libcurl is unavailable.
        if (req) {
            fail(std::move(req));
            return;
        }
        // A null handle means the library is still being opened; the request then waits in the
        // queue for the loop's first round.
        if (multi) curl_->multi_wakeup(multi);
    }

    void cancel(std::shared_ptr<WebRequest> req) {
        CURLM* multi = nullptr;
        {
            std::lock_guard lock(mutex_);
            // Without libcurl every request has been failed already.
            if (unavailable_) return;
            cancels_.push_back(std::move(req));
            multi = multi_;
        }
        if (multi) curl_->multi_wakeup(multi);
    }

    /// Ends the worker's loop and waits for it, also for a library it is still opening.
    void stop() {
        CURLM* multi = nullptr;
        {
            // Held while stop_ is set, so the worker cannot test its wait condition just before
            // and then sleep through the notification. Where both locks are needed, this one comes
            // first.
            std::lock_guard hold(gHoldMutex);
            std::lock_guard lock(mutex_);
            stop_.store(true);
            multi = multi_;
        }
        gHoldChanged.notify_all();
        if (multi) curl_->multi_wakeup(multi);
        // A second call, as from the destructor after shutdown(), finds the thread joined and does
        // nothing more.
        if (thread_.joinable()) thread_.join();
    }

    ~NetWorker() {
        // The thread must be gone before active_ is touched. Then each handle leaves the multi
        // handle, the transfers free them, and the multi handle goes last. Requests still running
        // here end without apply().
        stop();
        if (!multi_) return;
        for (auto& [easy, t] : active_) curl_->multi_remove_handle(multi_, easy);
        active_.clear();
        curl_->multi_cleanup(multi_);
    }

  private:
    NetWorker() {
        gWorkerMade.store(true);
        // Started in the body, when all members exist, because run() uses those declared after
        // thread_.
        thread_ = std::thread([this] { run(); });
    }

    // The handle must already be out of the multi handle, or never have been added. finish() needs
    // it alive, so it runs before the reset, and the result is moved out in between.
    void complete(std::unique_ptr<Transfer> t, CURLcode code) {
        t->finish(code);
        auto req = t->req;
        WebRequest::Result result = std::move(t->result);
        t.reset();
        MainThread::post(
            [req, result = std::move(result)]() mutable { req->apply(std::move(result)); });
    }

    // A request that cannot be made: done with the reason, as a request without network.
    static void fail(std::shared_ptr<WebRequest> req) {
        WebRequest::Result result;
        result.error = std::string(methodName(req->method_)) + " " + req->redactedUrl() + ": " +
                       unavailableReason();
        MainThread::post(
            [req, result = std::move(result)]() mutable { req->apply(std::move(result)); });
    }

    void run() {
        {
            std::unique_lock hold(gHoldMutex);
            // stop_ ends the wait as well, or a shutdown before prepare() would hang in join().
            gHoldChanged.wait(hold, [this] { return !gHold || stop_.load(); });
            if (stop_.load()) return;
        }
        // Opened with no lock held, so add() and cancel() do not block on the loading.
        const CurlLibrary* curl = CurlLibrary::system();
        CURLM* multi = curl ? curl->multi_init() : nullptr;
        std::vector<std::shared_ptr<WebRequest>> waiting;
        {
            // stop() reads multi_ under this lock: either it wakes the handle or the loop below
            // sees stop_ before it first polls.
            std::lock_guard lock(mutex_);
            curl_ = curl;
            multi_ = multi;
            if (!multi) {
                // Set under the same lock that takes the queue: a request is either in `waiting`
                // or sees the flag in add(), so none is left behind. The cancels can go, since
                // apply() checks for cancelling itself.
                unavailable_ = true;
                waiting.swap(incoming_);
                cancels_.clear();
            }
        }
        for (auto& req : waiting) fail(std::move(req));
        if (!multi) return;
        while (!stop_.load()) {
            std::vector<std::shared_ptr<WebRequest>> incoming, cancels;
            {
                // The lists are only swapped under the lock, so the game thread never waits for
                // libcurl's work.
                std::lock_guard lock(mutex_);
                incoming.swap(incoming_);
                cancels.swap(cancels_);
            }
            // New requests come before cancels, so one that was sent and cancelled between two
            // rounds is found in active_.
            for (auto& req : incoming) {
                auto t = std::make_unique<Transfer>(*curl, req);
                if (!t->setup() || curl->multi_add_handle(multi, t->easy) != CURLM_OK) {
                    complete(std::move(t), CURLE_FAILED_INIT);
                    continue;
                }
                CURL* easy = t->easy;
                active_.emplace(easy, std::move(t));
            }
            for (auto& req : cancels) {
                auto it = std::find_if(active_.begin(), active_.end(),
                                       [&](const auto& kv) { return kv.second->req == req; });
                // Already finished or failed; its result is on its way to apply(), which turns it
                // into a cancelled one.
                if (it == active_.end()) continue;
                curl->multi_remove_handle(multi, it->first);
                auto t = std::move(it->second);
                active_.erase(it);
                complete(std::move(t), CURLE_ABORTED_BY_CALLBACK);
            }
            int running = 0;
            curl->multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* msg = curl->multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                // Both values are copied first because removing the handle invalidates the
                // message.
                CURL* easy = msg->easy_handle;
                CURLcode code = msg->data.result;
                auto it = active_.find(easy);
                if (it == active_.end()) continue;
                curl->multi_remove_handle(multi, easy);
                auto t = std::move(it->second);
                active_.erase(it);
                complete(std::move(t), code);
            }
            // Sleeps up to a second, until a socket is ready or multi_wakeup is called. A wakeup
            // that comes before the poll is remembered, so a request queued since the swap is not
            // held up.
            curl->multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    // Set once by the worker when libcurl is open (or found missing), under mutex_.
    const CurlLibrary* curl_ = nullptr;
    CURLM* multi_ = nullptr;
    bool unavailable_ = false;
    std::vector<std::shared_ptr<WebRequest>> incoming_;
    std::vector<std::shared_ptr<WebRequest>> cancels_;
    // Used without a lock: by the worker while it runs, and by the destructor after the join. The
    // easy handle is the key because that is what libcurl's messages carry.
    std::map<CURL*, std::unique_ptr<Transfer>> active_;
};

WebRequest::WebRequest(Method method, std::string url)
    : method_(method),
      url_(encodeUrl(url)),
      connectTimeoutSec_(gConnectTimeoutSec.load()),
      totalTimeoutSec_(gTotalTimeoutSec.load()) {}

WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::get(std::string url) {
    return std::make_shared<WebRequest>(Method::Get, std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::post(std::string url, std::string body,
                                             std::string contentType) {
    auto r = std::make_shared<WebRequest>(Method::Post, std::move(url));
    r->requestBody_ = std::move(body);
    r->setHeader("Content-Type", std::move(contentType));
    return r;
}

void WebRequest::setUserAgent(std::string agent) {
    std::lock_guard lock(userAgentMutex());
    userAgentText() = std::move(agent);
}

void WebRequest::setDefaultTimeouts(double connectSec, double totalSec) {
    gConnectTimeoutSec.store(connectSec);
    gTotalTimeoutSec.store(totalSec);
}

double WebRequest::defaultConnectTimeout() {
    return gConnectTimeoutSec.load();
}
double WebRequest::defaultTotalTimeout() {
    return gTotalTimeoutSec.load();
}

// Adds and never replaces: setting a name twice sends two header lines, also for the Content-Type
// that post() sets.
WebRequest& WebRequest::setHeader(std::string name, std::string value) {
    requestHeaders_.emplace_back(std::move(name), std::move(value));
    return *this;
}

WebRequest& WebRequest::setConnectTimeout(double sec) {
    connectTimeoutSec_ = sec;
    return *this;
}

WebRequest& WebRequest::setTimeout(double sec) {
    totalTimeoutSec_ = sec;
    return *this;
}

WebRequest& WebRequest::setFollowRedirects(bool follow) {
    followRedirects_ = follow;
    return *this;
}

WebRequest& WebRequest::setMaxBodyBytes(std::int64_t bytes) {
    maxBodyBytes_ = bytes > 0 ? bytes : 0;
    return *this;
}

// If either value is 0 or less the check is off.
WebRequest& WebRequest::setLowSpeedLimit(double bytesPerSec, double windowSec) {
    lowSpeedBytesPerSec_ = bytesPerSec > 0 ? bytesPerSec : 0;
    lowSpeedWindowSec_ = windowSec > 0 ? windowSec : 0;
    return *this;
}

// Asked only during perform(), on the caller's thread; a request started with send() never asks
// it.
WebRequest& WebRequest::abortWhen(std::function<bool()> stop) {
    abortWhen_ = std::move(stop);
    return *this;
}

// To be set before the request starts, since the transfer decides between streaming and collecting
// when it is made.
WebRequest& WebRequest::onChunk(ChunkFn fn) {
    std::lock_guard lock(chunkMutex_);
    onChunk_ = std::move(fn);
    return *this;
}

WebRequest& WebRequest::onDone(DoneFn fn) {
    onDone_ = std::move(fn);
    return *this;
}

void WebRequest::send() {
    if (sent_) return;
    sent_ = true;
    PendingWork::add();
    if (cancelled_.load()) {
        Result r;
        r.error = std::string(methodName(method_)) + " " + redactedUrl() + ": cancelled";
        // Posted instead of applied at once, so that onDone never runs inside send().
        MainThread::post(
            [self = shared_from_this(), r = std::move(r)]() mutable { self->apply(std::move(r)); });
        return;
    }
    NetWorker::instance().add(shared_from_this());
}

void WebRequest::holdLibraryUntilPrepared() {
    std::lock_guard hold(gHoldMutex);
    gHold = true;
}

void WebRequest::shutdown() {
    if (gWorkerMade.load()) NetWorker::instance().stop();
}

void WebRequest::prepare() {
    {
        std::lock_guard hold(gHoldMutex);
        // Cleared before the notification, as the worker tests it again when it wakes. Making the
        // instance then starts the opening before any request needs it.
        gHold = false;
    }
    gHoldChanged.notify_all();
    NetWorker::instance();
}

bool WebRequest::perform() {
    // The transfer needs a shared owner for its callbacks; a request owned elsewhere is borrowed.
    std::shared_ptr<WebRequest> self = weak_from_this().lock();
    // The deleter does nothing, as the object belongs to the caller; the borrowed pointer is gone
    // by the time perform() returns.
    if (!self) self = std::shared_ptr<WebRequest>(this, [](WebRequest*) {});
    Result result;
    if (const CurlLibrary* curl = CurlLibrary::system()) {
        Transfer t(*curl, self);
        t.blocking = true;
        CURLcode code = CURLE_FAILED_INIT;
        // A request cancelled beforehand is never started, and finish() then words it as
        // cancelled.
        if (!cancelled_.load() && t.setup()) code = runBlocking(t);
        t.finish(code);
        result = std::move(t.result);
    } else {
        result.error =
            std::string(methodName(method_)) + " " + redactedUrl() + ": " + unavailableReason();
    }
    tooLarge_ = result.tooLarge;
    timedOut_ = result.timedOut;
    transportOk_ = result.transportOk;
    status_ = result.status;
    error_ = std::move(result.error);
    body_ = std::move(result.body);
    headers_ = std::move(result.headers);
    // Stored last with release order, so a thread that reads it with acquire order sees the fields
    // above complete.
    done_.store(true, std::memory_order_release);
    return ok();
}

static CURLcode runBlocking(Transfer& t) {
    const CurlLibrary& curl = t.curl;
    // A multi handle of its own, polled in short steps, so a stalled peer never keeps the
    // caller longer than one step past its abort question.
    CURLM* multi = curl.multi_init();
    if (!multi || curl.multi_add_handle(multi, t.easy) != CURLM_OK) {
        if (multi) curl.multi_cleanup(multi);
        // The fallback can still be stopped, though only when libcurl itself calls onProgress.
        return curl.easy_perform(t.easy);
    }
    CURLcode code = CURLE_OK;
    int running = 1;
    while (running) {
        if (curl.multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (!running) break;
        if (t.tooSlow() || t.stopRequested()) {
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl.multi_poll(multi, nullptr, 0, kAbortPollMs, nullptr);
    }
    int queued = 0;
    // A transfer's own result arrives only as this message. After an abort there is normally none,
    // and the code set in the loop stays.
    while (CURLMsg* msg = curl.multi_info_read(multi, &queued))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == t.easy) code = msg->data.result;
    // Taken out before the multi handle is freed; the easy handle lives on, because finish() still
    // asks it for the status.
    curl.multi_remove_handle(multi, t.easy);
    curl.multi_cleanup(multi);
    return code;
}

void WebRequest::cancel() {
    if (isDone()) return;
    {
        // The flag and the callback change under one lock, so onWrite never sees one without the
        // other.
        std::lock_guard lock(chunkMutex_);
        cancelled_.store(true, std::memory_order_release);
        onChunk_ = nullptr;
    }
    // A cancelled request ends without its onDone; whatever the callback had captured is released
    // here.
    onDone_ = nullptr;
    if (sent_) {
        NetWorker::instance().cancel(shared_from_this());
        return;
    }
    // Never sent: done at once, so nothing waits for a transfer that will not run.
    sent_ = true;
    PendingWork::add();
    // The empty result is enough, as apply() sees the flag and fills in the "cancelled" error.
    apply(Result{});
}

void WebRequest::apply(Result result) {
    // The result may have been posted before cancel() was called; the cancellation wins and the
    // reply is dropped.
    if (cancelled_.load(std::memory_order_acquire)) {
        result = Result{};
        result.error = std::string(methodName(method_)) + " " + redactedUrl() + ": cancelled";
    }
    tooLarge_ = result.tooLarge;
    timedOut_ = result.timedOut;
    transportOk_ = result.transportOk;
    status_ = result.status;
    error_ = std::move(result.error);
    body_ = std::move(result.body);
    headers_ = std::move(result.headers);
    done_.store(true, std::memory_order_release);
    // Moved out before the call, so it runs at most once. It may own the request, and letting go
    // of it breaks that cycle.
    DoneFn fn = std::move(onDone_);
    onDone_ = nullptr;
    PendingWork::remove();
    if (fn) fn(*this);
}

// Ignores case and returns a copy of the first match when a header came more than once.
std::optional<std::string> WebRequest::responseHeader(std::string_view name) const {
    for (const auto& [n, v] : headers_)
        if (iequals(n, name)) return v;
    return std::nullopt;
}

std::string WebRequest::redactedUrl() const {
    return redactSecrets(url_);
}

}  // namespace engine
