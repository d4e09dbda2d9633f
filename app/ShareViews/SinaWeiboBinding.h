#pragma once

#include "kit/base/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kit {
class SinaWeibo;
class SinaWeiboDelegate;
class SinaWeiboRequestDelegate;
}  // namespace kit

namespace talvex {

// The device's one microblog binding in the user defaults: "SinaWeiboAuthData" holds the four
// credentials and "sina_nick" the account's screen name, each as a sealed text (AES-256-CBC under
// the SHA-384 of the settings' "bindingPassphrase", as Base64). The share composer and the settings
// screen each work through a client of their own that reads the store only when it is made.
class SinaWeiboBinding {
  public:
    static constexpr const char* kAuthDataKey = "SinaWeiboAuthData";
    static constexpr const char* kNickKey = "sina_nick";
    // The credentials' names inside "SinaWeiboAuthData".
    static constexpr const char* kAccessTokenKey = "AccessTokenKey";
    static constexpr const char* kExpirationDateKey = "ExpirationDateKey";
    static constexpr const char* kUserIDKey = "UserIDKey";
    static constexpr const char* kRefreshTokenKey = "refresh_token";
    // The request for the account's screen name.
    static constexpr const char* kNickPath = "users/show.json";

    SinaWeiboBinding() = delete;

    static std::optional<std::string> seal(std::string_view plain);
    // None for a text that does not decode, decrypt or read as UTF-8.
    static std::optional<std::string> open(std::string_view sealed);

    // A client of the build's application (key, secret, redirect address) that signs in through the
    // program's page, with the stored binding restored into it.
    static std::shared_ptr<kit::SinaWeibo> makeClient(std::weak_ptr<kit::SinaWeiboDelegate> delegate);
    // Fills the client's token, expiry and user id from the store; any stored value that does not
    // open leaves the client as it was. The refresh token is not read back.
    static void restore(kit::SinaWeibo& client);
    // Seals the client's credentials into the store and writes the defaults to disk.
    static void store(const kit::SinaWeibo& client);
    // Drops the binding and the nick; the defaults are written later, and existing clients keep
    // their credentials.
    static void remove();
    // Empties the client's token, user id and expiry (after the server rejected them), so that the
    // next use signs in instead of failing again.
    static void wipeCredentials(kit::SinaWeibo& client);

    static bool hasNick();
    // The stored screen name, when it opens.
    static std::optional<std::string> nick();
    // Asks for the screen name of the client's account.
    static void requestNick(kit::SinaWeibo& client, std::weak_ptr<kit::SinaWeiboRequestDelegate> delegate);
    // Stores the answer's "screen_name" and writes the defaults to disk, but only while the client
    // still holds credentials (an answer that comes after unbinding or a rejected token stores nothing)
    // and only when the name is text. Says whether it stored.
    static bool storeNick(const kit::SinaWeibo& client, const kit::Value& result);
};

}  // namespace talvex
