#pragma once
// libcurl opened on first use instead of by the dynamic linker at program start: it brings two
// dozen libraries of its own (TLS, Kerberos, LDAP, IDN, ...) and nothing downloads before the
// first frame. The table holds the functions the net layer calls; a missing library or function
// leaves it unavailable with the reason, and every request then fails with that reason, as a
// request without network does.
#include <curl/curl.h>

#include <optional>
#include <string>
#include <vector>

namespace engine {

/// A curl_easy_setopt option that takes a value of kind `Type` (CURLOPTTYPE_LONG, ...): an
/// option of another kind does not compile, so each value goes through the ellipsis as the
/// type libcurl reads back.
template <int Type>
struct CurlOption {
    consteval CurlOption(CURLoption o) : option(o) {
        if (int(o) / 10000 * 10000 != Type) throw "this option takes another kind of value";
    }
    CURLoption option;
};

/// The same for curl_easy_getinfo (CURLINFO_LONG, CURLINFO_OFF_T, ...).
template <int Type>
struct CurlInfo {
    consteval CurlInfo(CURLINFO i) : info(i) {
        if ((int(i) & CURLINFO_TYPEMASK) != Type) throw "this information is of another kind";
    }
    CURLINFO info;
};

/// libcurl's functions, by their names without the "curl_" prefix.
struct CurlLibrary {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_wakeup) multi_wakeup;
    decltype(&::curl_multi_info_read) multi_info_read;

    /// curl_easy_setopt with a long (CURLOPTTYPE_LONG, _VALUES).
    CURLcode setLong(CURL* easy, CurlOption<CURLOPTTYPE_LONG> o, long value) const {
        return easy_setopt(easy, o.option, value);
    }
    /// curl_easy_setopt with a curl_off_t (CURLOPTTYPE_OFF_T).
    CURLcode setOffset(CURL* easy, CurlOption<CURLOPTTYPE_OFF_T> o, curl_off_t value) const {
        return easy_setopt(easy, o.option, value);
    }
    /// curl_easy_setopt with a data pointer (strings, lists, callback data), passed with its
    /// own type as a direct call would pass it.
    template <class T>
    CURLcode setPointer(CURL* easy, CurlOption<CURLOPTTYPE_OBJECTPOINT> o, T* value) const {
        return easy_setopt(easy, o.option, value);
    }
    /// curl_easy_setopt with a callback (CURLOPTTYPE_FUNCTIONPOINT).
    template <class R, class... A>
    CURLcode setFunction(CURL* easy, CurlOption<CURLOPTTYPE_FUNCTIONPOINT> o, R (*fn)(A...)) const {
        return easy_setopt(easy, o.option, fn);
    }
    /// curl_easy_getinfo of a long.
    CURLcode getLong(CURL* easy, CurlInfo<CURLINFO_LONG> i, long* out) const {
        return easy_getinfo(easy, i.info, out);
    }
    /// curl_easy_getinfo of a curl_off_t.
    CURLcode getOffset(CURL* easy, CurlInfo<CURLINFO_OFF_T> i, curl_off_t* out) const {
        return easy_getinfo(easy, i.info, out);
    }

    /// Opens the first of `names` (SONAMEs or paths) that loads and looks every function up;
    /// nullopt when any of it is missing, with the reason in `why` ("cannot open libcurl (...)"
    /// or "libcurl (NAME) lacks ...") and a log line. Does not initialise libcurl.
    static std::optional<CurlLibrary> load(const std::vector<std::string>& names,
                                           std::string* why = nullptr);
    /// The library the net layer uses: libcurl.so.4, or the name in KELIME_LIBCURL; opened and
    /// initialised (curl_global_init) at the first call, from any thread. nullptr when it cannot
    /// be; systemError() then says why.
    static const CurlLibrary* system();
    /// Why system() is null; empty when it is not.
    static const std::string& systemError();

  private:
    // The two variadic functions are reached only through the typed forms above.
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
};

}  // namespace engine
