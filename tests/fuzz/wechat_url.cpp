// Return addresses from the chat application: each is handled (one delegate call) or refused (none),
// what a handled one carries is UTF-8, and values written into an address come back unchanged.
//
// Input: the first byte picks the mode. Even: the rest is an address. Odd: the rest is a title, a
// description and an extra text separated by 0xFF bytes, escaped into a "show" address.
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/base/Text.h"
#include "kit/sdk/WeChatApi.h"
#include "kit/sdk/WeChatApiDelegate.h"
#include "kit/sdk/WeChatAppExtendObject.h"
#include "kit/sdk/WeChatRequest.h"
#include "kit/sdk/WeChatResponse.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

constexpr const char* kAppId = "wx5d2e7a90c4b1f386";

struct Heard : kit::WeChatApiDelegate {
    int calls = 0;
    std::optional<kit::WeChatRequest> request;
    void onReq(const kit::WeChatRequest& r) override {
        ++calls;
        request = r;
    }
    void onResp(const kit::WeChatResponse&) override { ++calls; }
};

std::string escaped(std::string_view text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

std::string_view field(std::string_view& rest) {
    auto end = rest.find('\xFF');
    std::string_view piece = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const bool registered = kit::WeChatApi::registerApp(kAppId);
    FUZZ_CHECK(registered);
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    Heard heard;
    if (data[0] % 2 == 0) {
        std::string address(rest);
        bool handled = kit::WeChatApi::handleOpenURL(address, heard);
        FUZZ_CHECK(heard.calls == (handled ? 1 : 0));
        if (handled) FUZZ_CHECK(kit::asciiLowercase(address.substr(0, 21)) == std::string(kAppId) + "://");
        if (heard.request) {
            const auto& message = heard.request->message();
            FUZZ_CHECK(kit::isValidUtf8(message.title()) && kit::isValidUtf8(message.description()));
        }
        return 0;
    }
    std::string_view title = field(rest), description = field(rest), extInfo = rest;
    std::string address = std::string(kAppId) + "://req?kind=show&title=" + escaped(title) +
                          "&description=" + escaped(description) + "&extinfo=" + escaped(extInfo);
    bool handled = kit::WeChatApi::handleOpenURL(address, heard);
    bool utf8 = kit::isValidUtf8(title) && kit::isValidUtf8(description) && kit::isValidUtf8(extInfo);
    FUZZ_CHECK(handled == (utf8 && address.size() <= 64 * 1024));
    if (!handled) return 0;
    FUZZ_CHECK(heard.calls == 1 && heard.request);
    const auto& message = heard.request->message();
    FUZZ_CHECK(message.title() == title && message.description() == description);
    auto extend = std::dynamic_pointer_cast<const kit::WeChatAppExtendObject>(message.mediaObject());
    FUZZ_CHECK(extend && extend->extInfo() == extInfo);
    return 0;
}
