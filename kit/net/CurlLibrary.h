#pragma once

#include <curl/curl.h>
#include <libpsl.h>

#include <string>

namespace kit {

// libcurl and libpsl, loaded when the program first needs them (its first transfer, on the network
// thread) rather than with the program: with the libraries they bring they are a quarter of those the
// program uses, and loading them all at once took a good part of the time before the first frame. The
// functions the program calls, by their own names. Safe from any thread.
class CurlLibrary {
  public:
    // The loaded libraries; none when they cannot be loaded (said once on standard error).
    static const CurlLibrary* get();
    // Why they could not be loaded (loading them first); empty when they could.
    static std::string failure();

    decltype(&::curl_global_init) curl_global_init;
    decltype(&::curl_easy_init) curl_easy_init;
    decltype(&::curl_easy_setopt) curl_easy_setopt;
    decltype(&::curl_easy_getinfo) curl_easy_getinfo;
    decltype(&::curl_easy_cleanup) curl_easy_cleanup;
    decltype(&::curl_easy_strerror) curl_easy_strerror;
    decltype(&::curl_multi_init) curl_multi_init;
    decltype(&::curl_multi_add_handle) curl_multi_add_handle;
    decltype(&::curl_multi_remove_handle) curl_multi_remove_handle;
    decltype(&::curl_multi_perform) curl_multi_perform;
    decltype(&::curl_multi_info_read) curl_multi_info_read;
    decltype(&::curl_multi_poll) curl_multi_poll;
    decltype(&::curl_multi_wakeup) curl_multi_wakeup;
    decltype(&::curl_multi_cleanup) curl_multi_cleanup;
    decltype(&::curl_slist_append) curl_slist_append;
    decltype(&::curl_slist_free_all) curl_slist_free_all;
    decltype(&::curl_url) curl_url;
    decltype(&::curl_url_set) curl_url_set;
    decltype(&::curl_url_get) curl_url_get;
    decltype(&::curl_url_cleanup) curl_url_cleanup;
    decltype(&::curl_free) curl_free;
    decltype(&::curl_getdate) curl_getdate;
    decltype(&::psl_latest) psl_latest;
    decltype(&::psl_is_public_suffix) psl_is_public_suffix;
};

}  // namespace kit
