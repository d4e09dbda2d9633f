/*
 * Opens libcurl and libpsl with dlopen on first use and fills a table of their functions by name.
 * load() does the work once, inside the static of loaded(), and its outcome, good or bad, serves
 * each later call: get() hands out the table and failure() the reason there is none. A failed load
 * is not tried again during the run.
 */
#include "kit/net/CurlLibrary.h"

#include "kit/base/Log.h"

#include <dlfcn.h>

#include <optional>

namespace kit {
namespace {

// The libraries by the names of the interfaces the program was built against.
constexpr const char* kCurl = "libcurl.so.4";
constexpr const char* kPsl = "libpsl.so.5";

struct Loaded {
    std::optional<CurlLibrary> library;
    std::string failure;
};

template <class Function>
bool find(void* library, const char* name, Function& function, std::string& failure) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!function) failure = std::string(name) + " is missing from its library";
    return function != nullptr;
}

Loaded load() {
    Loaded loaded;
    void* curl = ::dlopen(kCurl, RTLD_NOW | RTLD_LOCAL);
    void* psl = curl ? ::dlopen(kPsl, RTLD_NOW | RTLD_LOCAL) : nullptr;
    // Null when either library fails to open. After a failed first dlopen the second is not
    // attempted, so dlerror() still speaks of the one that failed.
    if (!psl) {
        loaded.failure = ::dlerror();
        return loaded;
    }
    CurlLibrary c{};
    std::string& why = loaded.failure;
// The name is both the symbol looked up and the field filled. The && chain stops at the first
// missing function, which is the one the failure text names.
#define KIT_FIND(library, name) find(library, #name, c.name, why)
    bool found = KIT_FIND(curl, curl_global_init) && KIT_FIND(curl, curl_easy_init) &&
                 KIT_FIND(curl, curl_easy_setopt) && KIT_FIND(curl, curl_easy_getinfo) &&
                 KIT_FIND(curl, curl_easy_cleanup) && KIT_FIND(curl, curl_easy_strerror) &&
                 KIT_FIND(curl, curl_multi_init) && KIT_FIND(curl, curl_multi_add_handle) &&
                 KIT_FIND(curl, curl_multi_remove_handle) && KIT_FIND(curl, curl_multi_perform) &&
                 KIT_FIND(curl, curl_multi_info_read) && KIT_FIND(curl, curl_multi_poll) &&
                 KIT_FIND(curl, curl_multi_wakeup) && KIT_FIND(curl, curl_multi_cleanup) &&
                 KIT_FIND(curl, curl_slist_append) && KIT_FIND(curl, curl_slist_free_all) &&
                 KIT_FIND(curl, curl_url) && KIT_FIND(curl, curl_url_set) && KIT_FIND(curl, curl_url_get) &&
                 KIT_FIND(curl, curl_url_cleanup) && KIT_FIND(curl, curl_free) &&
                 KIT_FIND(curl, curl_getdate) && KIT_FIND(psl, psl_latest) &&
                 KIT_FIND(psl, psl_is_public_suffix);
#undef KIT_FIND
    if (!found) return loaded;
    // Runs within the initialisation of a static, so once, and before other callers can obtain the
    // table.
    if (CURLcode code = c.curl_global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        why = std::string("libcurl cannot start: ") + c.curl_easy_strerror(code);
        return loaded;
    }
    loaded.library = c;
    return loaded;
}

const Loaded& loaded() {
    static const Loaded once = [] {
        Loaded l = load();
        if (!l.library) logError("no network: " + l.failure);
        return l;
    }();
    return once;
}

}  // namespace

const CurlLibrary* CurlLibrary::get() {
    const auto& l = loaded();
    return l.library ? &*l.library : nullptr;
}

std::string CurlLibrary::failure() {
    return loaded().failure;
}

}  // namespace kit
