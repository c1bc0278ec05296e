/*
 * Fills a table of libcurl functions at run time and keeps one such table for the process. load()
 * looks every name up and yields a table only if none is missing. systemLibrary() calls it once
 * and initialises libcurl, and system() and systemError() both read that one stored outcome, so a
 * failure is permanent for the run.
 */
#include "engine/net/curl_library.h"

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/platform/dynamic_library.h"

namespace engine {

std::optional<CurlLibrary> CurlLibrary::load(const std::vector<std::string>& names,
                                             std::string* why) {
    DynamicLibrary lib(names);
    CurlLibrary f{};
    lib.find(f.global_init, "curl_global_init");
    lib.find(f.easy_init, "curl_easy_init");
    lib.find(f.easy_cleanup, "curl_easy_cleanup");
    lib.find(f.easy_perform, "curl_easy_perform");
    lib.find(f.easy_strerror, "curl_easy_strerror");
    lib.find(f.easy_setopt, "curl_easy_setopt");
    lib.find(f.easy_getinfo, "curl_easy_getinfo");
    lib.find(f.slist_append, "curl_slist_append");
    lib.find(f.slist_free_all, "curl_slist_free_all");
    lib.find(f.multi_init, "curl_multi_init");
    lib.find(f.multi_cleanup, "curl_multi_cleanup");
    lib.find(f.multi_add_handle, "curl_multi_add_handle");
    lib.find(f.multi_remove_handle, "curl_multi_remove_handle");
    lib.find(f.multi_perform, "curl_multi_perform");
    lib.find(f.multi_poll, "curl_multi_poll");
    lib.find(f.multi_wakeup, "curl_multi_wakeup");
    lib.find(f.multi_info_read, "curl_multi_info_read");
    const std::string reason = lib.problem("libcurl");
    // Written on success too, when it becomes empty.
    if (why) *why = reason;
    if (reason.empty()) return f;
    log::error("net: " + reason + "; every request fails as without network");
    return std::nullopt;
}

namespace {

struct System {
    std::optional<CurlLibrary> lib;
    std::string error;
};

// Never destroyed: transfers still running on other threads at exit may call into it.
const System& systemLibrary() {
    // The initialiser of a function static runs once, and other threads arriving meanwhile wait
    // for it to finish.
    static const System* s = [] {
        auto* out = new System;
        std::vector<std::string> names{"libcurl.so.4"};
        // The variable replaces the default name instead of adding to it; an empty value counts as
        // unset.
        if (const char* env = std::getenv("KELIME_LIBCURL"); env && *env) names = {env};
        out->lib = CurlLibrary::load(names, &out->error);
        // Once, before any handle: the initialisation is not safe to race with other threads.
        if (out->lib && out->lib->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            // Without a table system() returns null, so nobody calls into a library that did not
            // start.
            out->lib.reset();
            out->error = "libcurl could not initialise";
            log::error("net: " + out->error);
        }
        return out;
    }();
    return *s;
}

}  // namespace

const CurlLibrary* CurlLibrary::system() {
    const System& s = systemLibrary();
    return s.lib ? &*s.lib : nullptr;
}

const std::string& CurlLibrary::systemError() {
    return systemLibrary().error;
}

}  // namespace engine
