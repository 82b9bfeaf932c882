/*
 * Binds libcurl's entry points by name at run time and hands out one shared, read-only table of
 * them. The first call to Curl runs Load, which binds the symbols, checks the library and then
 * runs the global initialisation. The outcome travels as an error text beside the table, and Curl
 * returns null when that text is not empty.
 */
#include "engine/http/curl_library.hpp"

#include "engine/log/log.hpp"
#include "engine/shared_library/shared_library.hpp"

namespace engine {

namespace {
constexpr const char* kLibraryName = "libcurl.so.4";

struct Loaded {
    CurlLibrary library;
    std::string error;  // empty when the library is usable
};

Loaded Load() {
    Loaded out;
    SharedLibrary library(kLibraryName);
    CurlLibrary& c = out.library;
    // Kept out of the table because only this function calls it. The bound pointers outlive the
    // local `library`, so its destruction must leave libcurl mapped.
    decltype(&curl_global_init) globalInit = nullptr;
    library.Bind(globalInit, "curl_global_init");
    library.Bind(c.easy_init, "curl_easy_init");
    library.Bind(c.easy_cleanup, "curl_easy_cleanup");
    library.Bind(c.easy_reset, "curl_easy_reset");
    library.Bind(c.easy_setopt, "curl_easy_setopt");
    library.Bind(c.easy_getinfo, "curl_easy_getinfo");
    library.Bind(c.easy_strerror, "curl_easy_strerror");
    library.Bind(c.multi_init, "curl_multi_init");
    library.Bind(c.multi_cleanup, "curl_multi_cleanup");
    library.Bind(c.multi_add_handle, "curl_multi_add_handle");
    library.Bind(c.multi_remove_handle, "curl_multi_remove_handle");
    library.Bind(c.multi_perform, "curl_multi_perform");
    library.Bind(c.multi_info_read, "curl_multi_info_read");
    library.Bind(c.multi_poll, "curl_multi_poll");
    library.Bind(c.multi_wakeup, "curl_multi_wakeup");
    library.Bind(c.slist_append, "curl_slist_append");
    library.Bind(c.slist_free_all, "curl_slist_free_all");
    library.Bind(c.url, "curl_url");
    library.Bind(c.url_cleanup, "curl_url_cleanup");
    library.Bind(c.url_set, "curl_url_set");
    library.Bind(c.url_get, "curl_url_get");
    library.Bind(c.free, "curl_free");
    // Must come before the call through globalInit, which may still be null if binding failed.
    if (!library.Ready()) {
        out.error = library.error();
    } else if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        out.error = "libcurl could not be initialised";
    }
    return out;
}
}  // namespace

const CurlLibrary* Curl(std::string* error) {
    // Loaded once, by the first caller of any thread; later callers wait for it.
    static const Loaded loaded = [] {
        Loaded result = Load();
        if (!result.error.empty()) {
            log::Error("http: " + result.error + "; requests fail");
        }
        return result;
    }();
    // A failure is remembered too: later calls get null and the same reason, without a new
    // attempt. On success `error` is left untouched.
    if (!loaded.error.empty()) {
        if (error != nullptr) {
            *error = loaded.error;
        }
        return nullptr;
    }
    return &loaded.library;
}

}  // namespace engine
