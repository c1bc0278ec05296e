// The libcurl calls this program makes, each forwarding to the library, which is loaded on the
// first call (or earlier by preloadCurlLibrary). A new call made anywhere needs its line here.
#define CURL_DISABLE_TYPECHECK
#include "engine/net/curl_library.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>
#include <thread>

namespace engine {

namespace {

void* gLibrary = nullptr;
std::once_flag gLoadOnce;

void* library() {
    std::call_once(gLoadOnce, [] {
        for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"}) {
            gLibrary = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (gLibrary) break;
        }
    });
    return gLibrary;
}

template <class Fn>
Fn resolve(const char* name) {
    void* h = library();
    return h ? reinterpret_cast<Fn>(dlsym(h, name)) : nullptr;
}

// Joined at exit, so the process never ends inside the loader.
struct Preloader {
    std::thread thread;
    ~Preloader() {
        if (thread.joinable()) thread.join();
    }
};

}  // namespace

bool loadCurlLibrary() {
    return library() != nullptr;
}

void preloadCurlLibrary() {
    static Preloader preloader;
    static std::once_flag started;
    std::call_once(started, [] { preloader.thread = std::thread([] { library(); }); });
}

}  // namespace engine

using engine::resolve;

#define KELIME_CURL_FORWARD(ret, name, params, args, fallback)  \
    extern "C" ret name params {                                \
        static const auto real = resolve<ret(*) params>(#name); \
        return real ? real args : fallback;                     \
    }

KELIME_CURL_FORWARD(CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
KELIME_CURL_FORWARD(CURL*, curl_easy_init, (void), (), nullptr)
KELIME_CURL_FORWARD(CURLcode, curl_easy_perform, (CURL * curl), (curl), CURLE_FAILED_INIT)
KELIME_CURL_FORWARD(const char*, curl_easy_strerror, (CURLcode code), (code),
                    "libcurl (libcurl.so.4) cannot be loaded")
KELIME_CURL_FORWARD(CURLM*, curl_multi_init, (void), (), nullptr)
KELIME_CURL_FORWARD(CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL* easy), (multi, easy),
                    CURLM_INTERNAL_ERROR)
KELIME_CURL_FORWARD(CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL* easy), (multi, easy),
                    CURLM_INTERNAL_ERROR)
KELIME_CURL_FORWARD(CURLMcode, curl_multi_perform, (CURLM * multi, int* running), (multi, running),
                    CURLM_INTERNAL_ERROR)
KELIME_CURL_FORWARD(CURLMcode, curl_multi_poll,
                    (CURLM * multi, struct curl_waitfd* extra, unsigned int nextra, int timeoutMs,
                     int* ret),
                    (multi, extra, nextra, timeoutMs, ret), CURLM_INTERNAL_ERROR)
KELIME_CURL_FORWARD(CURLMsg*, curl_multi_info_read, (CURLM * multi, int* left), (multi, left),
                    nullptr)
KELIME_CURL_FORWARD(CURLMcode, curl_multi_wakeup, (CURLM * multi), (multi), CURLM_INTERNAL_ERROR)
KELIME_CURL_FORWARD(CURLMcode, curl_multi_cleanup, (CURLM * multi), (multi), CURLM_INTERNAL_ERROR)
KELIME_CURL_FORWARD(struct curl_slist*, curl_slist_append,
                    (struct curl_slist * list, const char* s), (list, s), nullptr)

extern "C" void curl_slist_free_all(struct curl_slist* list) {
    static const auto real = resolve<void (*)(struct curl_slist*)>("curl_slist_free_all");
    if (real) real(list);
}

extern "C" void curl_easy_cleanup(CURL* curl) {
    static const auto real = resolve<void (*)(CURL*)>("curl_easy_cleanup");
    if (real) real(curl);
}

// The one value after the option is a long, a pointer (data or function), a curl_off_t or a
// blob pointer, by the option's number range; it is passed on as that type.
extern "C" CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    static const auto real = resolve<CURLcode (*)(CURL*, CURLoption, ...)>("curl_easy_setopt");
    if (!real) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        rc = real(curl, option, va_arg(ap, long));
    else if (option < CURLOPTTYPE_OFF_T)
        rc = real(curl, option, va_arg(ap, void*));
    else if (option < CURLOPTTYPE_BLOB)
        rc = real(curl, option, va_arg(ap, curl_off_t));
    else
        rc = real(curl, option, va_arg(ap, void*));
    va_end(ap);
    return rc;
}

// Every piece of information is written through one pointer.
extern "C" CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    static const auto real = resolve<CURLcode (*)(CURL*, CURLINFO, ...)>("curl_easy_getinfo");
    if (!real) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, info);
    void* out = va_arg(ap, void*);
    va_end(ap);
    return real(curl, info, out);
}
