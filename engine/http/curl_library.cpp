#include "engine/http/curl_library.hpp"

#include <dlfcn.h>

#include <type_traits>

#include "engine/log/log.hpp"

namespace engine {

namespace {
constexpr const char* kLibraryName = "libcurl.so.4";

struct Loaded {
    CurlLibrary library;
    std::string error;  // empty when the library is usable
};

Loaded Load() {
    Loaded out;
    void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        out.error = std::string("libcurl cannot be loaded: ") + (why != nullptr ? why : "?");
        return out;
    }
    CurlLibrary& c = out.library;
    bool complete = true;
    const auto bind = [handle, &complete](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        complete = complete && function != nullptr;
    };
    decltype(&curl_global_init) globalInit = nullptr;
    bind(globalInit, "curl_global_init");
    bind(c.easy_init, "curl_easy_init");
    bind(c.easy_cleanup, "curl_easy_cleanup");
    bind(c.easy_reset, "curl_easy_reset");
    bind(c.easy_setopt, "curl_easy_setopt");
    bind(c.easy_getinfo, "curl_easy_getinfo");
    bind(c.easy_strerror, "curl_easy_strerror");
    bind(c.multi_init, "curl_multi_init");
    bind(c.multi_cleanup, "curl_multi_cleanup");
    bind(c.multi_add_handle, "curl_multi_add_handle");
    bind(c.multi_remove_handle, "curl_multi_remove_handle");
    bind(c.multi_perform, "curl_multi_perform");
    bind(c.multi_info_read, "curl_multi_info_read");
    bind(c.multi_poll, "curl_multi_poll");
    bind(c.multi_wakeup, "curl_multi_wakeup");
    bind(c.slist_append, "curl_slist_append");
    bind(c.slist_free_all, "curl_slist_free_all");
    bind(c.url, "curl_url");
    bind(c.url_cleanup, "curl_url_cleanup");
    bind(c.url_set, "curl_url_set");
    bind(c.url_get, "curl_url_get");
    bind(c.free, "curl_free");
    if (!complete) {
        out.error = std::string(kLibraryName) + " lacks functions this program calls";
        return out;
    }
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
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
    if (!loaded.error.empty()) {
        if (error != nullptr) {
            *error = loaded.error;
        }
        return nullptr;
    }
    return &loaded.library;
}

}  // namespace engine
