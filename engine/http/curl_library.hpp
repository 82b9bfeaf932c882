#pragma once

#include <curl/curl.h>

#include <string>

namespace engine {

// libcurl, loaded the first time a transfer starts or a URL needs libcurl's reading (see
// CheckUrl): a run that never reaches a server does not map libcurl and the TLS, Kerberos, LDAP
// and SSH libraries it brings. The library is initialised (curl_global_init) once, when it is
// loaded, and stays loaded (libcrypto and libssl cannot be unloaded).
struct CurlLibrary {
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_reset) easy_reset = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_cleanup) url_cleanup = nullptr;
    decltype(&curl_url_set) url_set = nullptr;
    decltype(&curl_url_get) url_get = nullptr;
    decltype(&curl_free) free = nullptr;
};

// libcurl's functions, every one set; null when the library cannot be loaded or initialised,
// with the reason in `error` (logged once, at the first try).
const CurlLibrary* Curl(std::string* error = nullptr);

}  // namespace engine
