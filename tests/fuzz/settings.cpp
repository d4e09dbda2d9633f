// The build's settings file: a file is taken whole or refused with one line naming the key, and
// what is taken holds only addresses the program can build on.
#include <cstdint>
#include <string_view>

#include "kit/base/Settings.h"
#include "kit/base/Url.h"
#include "kit/base/Value.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

bool isBase(const std::string& address) {
    return kit::Url::parse(address) && address.back() == '/';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = kit::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!value) return 0;
    auto settings = kit::Settings::fromValue(*value);
    if (!settings) {
        const std::string& error = settings.error().description;
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(error.find('\n') == std::string::npos);
        return 0;
    }
    FUZZ_CHECK(isBase(settings->contentServer()) && isBase(settings->searchServer()) &&
               isBase(settings->pingServer()) && isBase(settings->weiboApi()));
    FUZZ_CHECK(kit::Url::parse(settings->downloadPrefix()) &&
               settings->downloadPrefix().ends_with("download.php?id="));
    FUZZ_CHECK(kit::Url::parse(settings->webSite()) && !settings->webSite().ends_with("/"));
    FUZZ_CHECK(kit::Url::parse(settings->weiboRedirectUrl()) && kit::Url::parse(settings->appStoreUrl()) &&
               kit::Url::parse(settings->sisterAppStoreUrl()));
    FUZZ_CHECK(kit::Settings::isWechatAppId(settings->wechatAppId()));
    FUZZ_CHECK(!settings->channel().empty());
    // What was taken is exactly what the file says.
    FUZZ_CHECK(kit::text(*value, "weiboAppSecret") == settings->weiboAppSecret());
    FUZZ_CHECK(kit::text(*value, "sisterAppUrl") == settings->sisterAppUrl());
    FUZZ_CHECK(kit::get(*value, "installedSchemes").size() == settings->installedSchemes().size());
    return 0;
}
