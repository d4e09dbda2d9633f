/*
 * Turns a message for the chat application into numbered files in an outbox folder, and turns the
 * chat application's return addresses into delegate calls. Both directions depend on one
 * process-wide identifier, so registerApp has to succeed before sendRequest or handleOpenURL does
 * anything but return false. A send goes from the installed-scheme checks through the picture
 * files and the JSON record to the opened address. A return address is matched against the
 * identifier, split into decoded parameters, and handed to the response or request handler, which
 * calls the delegate only once the values it needs have passed.
 */
#include "kit/sdk/WeChatApi.h"

#include "kit/base/Settings.h"
#include "kit/base/Text.h"
#include "kit/base/Url.h"
#include "kit/base/Value.h"
#include "kit/runtime/ProcessState.h"
#include "kit/sdk/WeChatApiDelegate.h"
#include "kit/sdk/WeChatAppExtendObject.h"
#include "kit/sdk/WeChatImageObject.h"
#include "kit/sdk/WeChatRequest.h"
#include "kit/sdk/WeChatResponse.h"
#include "kit/sdk/WeChatSendMessageRequest.h"
#include "kit/security/Crypto.h"
#include "kit/storage/AppHome.h"
#include "kit/ui/Application.h"

#include <charconv>
#include <map>
#include <optional>
#include <string_view>

namespace kit {
namespace {

// In bytes: an address of exactly 65536 passes, one of 65537 is refused before any parsing.
constexpr std::size_t kMaxUrlLength = 64 * 1024;
constexpr const char* kOutboxFolder = "WeChatOutbox";

// The one copy of the identifier, returned by reference so that callers can also write it. The
// first call hooks its clearing into the process-wide reset; the static flag keeps later calls
// from adding the hook again.
std::string& registered() {
    static std::string appId;
    [[maybe_unused]] static const bool forgets = ProcessState::registerReset([] { appId.clear(); });
    return appId;
}

// A query value decoded; none for a broken escape, a byte that may not stand in an address, or a
// result that is not UTF-8.
std::optional<std::string> valueDecoded(std::string_view text) {
    // Looks at the raw text, before decoding: a literal space is refused, while "%20" passes here
    // and becomes a space below.
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7f || c == '#')
            return std::nullopt;
    auto out = percentDecoded(text, PlusSign::Kept);
    if (!out || !isValidUtf8(*out)) return std::nullopt;
    return out;
}

// "a=1&b=2" as decoded values by key; none when a parameter lacks its "=", has an empty key, repeats
// a key or does not decode.
std::optional<std::map<std::string, std::string, std::less<>>> parameters(std::string_view query) {
    // An empty query leaves this empty, which is not an error here; the handlers then refuse it
    // for want of a "kind".
    std::map<std::string, std::string, std::less<>> values;
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (amp != std::string_view::npos && query.empty()) return std::nullopt;  // a trailing "&"
        // Splits at the first "=", so "a=b=c" gives the key "a" and the value "b=c".
        auto equals = pair.find('=');
        if (equals == std::string_view::npos || equals == 0) return std::nullopt;
        auto key = valueDecoded(pair.substr(0, equals));
        auto value = valueDecoded(pair.substr(equals + 1));
        // Repeats are found among decoded keys, so "a=1&%61=2" is refused as well.
        if (!key || !value || !values.emplace(*key, *value).second) return std::nullopt;
    }
    return values;
}

// The whole text must be one number within int: "-2" gives -2, while "+2", "2x" and "99999999999"
// give none.
std::optional<int> decimalInt(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Treats a missing key like an empty value; code that must tell them apart uses find itself.
std::string valueOr(const std::map<std::string, std::string, std::less<>>& values, std::string_view key) {
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

// Builds the response only after kind and code have passed, so a false return means the delegate
// heard nothing.
bool handleResponse(const std::map<std::string, std::string, std::less<>>& values,
                    WeChatApiDelegate& delegate) {
    if (valueOr(values, "kind") != "send") return false;
    auto code = values.find("errcode");
    if (code == values.end()) return false;
    auto errCode = decimalInt(code->second);
    if (!errCode) return false;
    delegate.onResp(WeChatResponse(WeChatResponse::Kind::SendMessage, *errCode));
    return true;
}

bool handleRequest(const std::map<std::string, std::string, std::less<>>& values,
                   WeChatApiDelegate& delegate) {
    const std::string kind = valueOr(values, "kind");
    if (kind == "content") {
        delegate.onReq(WeChatRequest(WeChatRequest::Kind::GetMessage));
        return true;
    }
    if (kind != "show") return false;
    WeChatMediaMessage message;
    message.setTitle(valueOr(values, "title"));
    message.setDescription(valueOr(values, "description"));
    // A missing thumbnail is fine, but one that is present and not valid Base64 makes the whole
    // address unhandled.
    if (auto thumb = values.find("thumb"); thumb != values.end()) {
        auto bytes = Crypto::base64Decode(thumb->second);
        if (!bytes) return false;
        message.setThumbData(std::move(*bytes));
    }
    auto extend = std::make_shared<WeChatAppExtendObject>();
    extend->setExtInfo(valueOr(values, "extinfo"));
    message.setMediaObject(extend);
    delegate.onReq(WeChatRequest(WeChatRequest::Kind::ShowMessage, std::move(message)));
    return true;
}

// The next record number: one past the highest record in the outbox.
unsigned long nextRecordNumber(const std::filesystem::path& folder) {
    unsigned long next = 1;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // Only records count, since they are written last: with 1.json, 7.json and 9.thumb the
        // next number is 8. Pictures left by a send that failed before its record have their
        // number used again and are overwritten.
        if (entry.path().extension() != ".json") continue;
        std::string stem = entry.path().stem().string();
        unsigned long number = 0;
        auto [end, failed] = std::from_chars(stem.data(), stem.data() + stem.size(), number);
        if (failed == std::errc() && end == stem.data() + stem.size() && number >= next) next = number + 1;
    }
    return next;
}

}  // namespace

bool WeChatApi::registerApp(const std::string& appId) {
    // A refused identifier leaves an earlier registration in place.
    if (!Settings::isWechatAppId(appId)) return false;
    registered() = appId;
    return true;
}

const std::string& WeChatApi::registeredAppId() {
    return registered();
}

bool WeChatApi::isWeChatInstalled() {
    return Application::shared().canOpenURL("weixin://");
}

bool WeChatApi::isWeChatApiSupported() {
    return isWeChatInstalled() && Application::shared().canOpenURL("weixinapi://");
}

bool WeChatApi::sendRequest(const WeChatSendMessageRequest& request) {
    // Checked before the folder is made, so a refused send leaves no trace on disk.
    if (registered().empty() || !isWeChatApiSupported()) return false;
    const std::filesystem::path folder = outboxFolder();
    if (!AppHome::makeDirectories(folder)) return false;
    const std::string name = std::to_string(nextRecordNumber(folder));
    const WeChatMediaMessage& message = request.message();
    Value record = {{"appId", registered()},
                    {"scene", request.scene()},
                    {"text", request.isText()},
                    {"title", message.title()},
                    {"description", message.description()}};
    if (!message.thumbData().empty()) {
        if (!AppHome::writeAtomically(folder / (name + ".thumb"), message.thumbData())) return false;
        record["thumb"] = name + ".thumb";
    }
    // Gives null for a message without a media object or with another kind of object; the record
    // then has no "image".
    auto image = std::dynamic_pointer_cast<const WeChatImageObject>(message.mediaObject());
    if (image && !image->imageData().empty()) {
        if (!AppHome::writeAtomically(folder / (name + ".image"), image->imageData())) return false;
        record["image"] = name + ".image";
    }
    auto json = prettyJson(record);
    // The record goes last, after the files it names; a failure up to here returns before the
    // address is opened.
    if (!json || !AppHome::writeAtomically(folder / (name + ".json"), *json)) return false;
    // The identifier needs no escaping, because registerApp admits only letters and digits.
    Application::shared().openURL("weixin://sendreq?appid=" + registered());
    return true;
}

bool WeChatApi::handleOpenURL(const std::string& url, WeChatApiDelegate& delegate) {
    const std::string& appId = registered();
    if (appId.empty() || url.size() > kMaxUrlLength) return false;
    const std::string prefix = appId + "://";
    if (url.size() < prefix.size() ||
        asciiLowercase(std::string_view(url).substr(0, prefix.size())) != prefix)
        return false;
    std::string_view rest = std::string_view(url).substr(prefix.size());
    auto question = rest.find('?');
    if (question == std::string_view::npos) return false;
    // Everything between the scheme and the first "?" must equal "resp" or "req" exactly, so
    // "resp/" or "RESP" is not handled.
    std::string_view host = rest.substr(0, question);
    auto values = parameters(rest.substr(question + 1));
    if (!values) return false;
    if (host == "resp") return handleResponse(*values, delegate);
    if (host == "req") return handleRequest(*values, delegate);
    return false;
}

std::filesystem::path WeChatApi::outboxFolder() {
    return AppHome::library() / kOutboxFolder;
}

// Sending and return addresses are refused from here until the next registerApp; records already
// in the outbox stay.
void WeChatApi::reset() {
    registered().clear();
}

}  // namespace kit
