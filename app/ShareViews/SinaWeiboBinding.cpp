/*
 * Keeps the account's credentials and screen name between runs by sealing them into the user
 * defaults and filling the credentials back into a client. makeClient() restores what is stored;
 * after a sign-in the caller hands the client to store(), and the answer to requestNick() goes
 * through storeNick(). The class holds no state of its own: the defaults are shared, while each
 * client carries its own credentials. Dropping a binding completely therefore takes remove() for
 * the defaults and wipeCredentials() for the client.
 */
#include "ShareViews/SinaWeiboBinding.h"

#include "ShareViews/SinaWeiboAuthorizeView.h"
#include "kit/base/Date.h"
#include "kit/base/Make.h"
#include "kit/base/Settings.h"
#include "kit/sdk/SinaWeibo.h"
#include "kit/security/Crypto.h"
#include "kit/storage/UserDefaults.h"

namespace talvex {

// The passphrase is read from the settings at each call, here and in open(), so a text opens only
// while the passphrase it was sealed under is still set.
std::optional<std::string> SinaWeiboBinding::seal(std::string_view plain) {
    return kit::Crypto::encryptText(plain, kit::Settings::current().bindingPassphrase());
}

std::optional<std::string> SinaWeiboBinding::open(std::string_view sealed) {
    return kit::Crypto::decryptText(sealed, kit::Settings::current().bindingPassphrase());
}

std::shared_ptr<kit::SinaWeibo> SinaWeiboBinding::makeClient(std::weak_ptr<kit::SinaWeiboDelegate> delegate) {
    SinaWeiboAuthorizeView::install();
    const kit::Settings settings = kit::Settings::current();
    auto client = kit::make<kit::SinaWeibo>(settings.weiboAppKey(), settings.weiboAppSecret(),
                                            settings.weiboRedirectUrl(), std::move(delegate));
    restore(*client);
    return client;
}

void SinaWeiboBinding::restore(kit::SinaWeibo& client) {
    const kit::Value data = kit::UserDefaults::standard().objectForKey(kAuthDataKey);
    const kit::Value& token = kit::get(data, kAccessTokenKey);
    const kit::Value& expiry = kit::get(data, kExpirationDateKey);
    const kit::Value& user = kit::get(data, kUserIDKey);
    if (!token.is_string() || !expiry.is_string() || !user.is_string()) return;
    auto openedToken = open(token.get<std::string>());
    auto openedExpiry = open(expiry.get<std::string>());
    auto openedUser = open(user.get<std::string>());
    // All three texts are opened before the first setter runs, so the client cannot end up with a
    // mix of old and stored credentials.
    if (!openedToken || !openedExpiry || !openedUser) return;
    client.setAccessToken(*openedToken);
    client.setExpirationDate(kit::Date::parseDateTime(*openedExpiry));
    client.setUserID(*openedUser);
}

void SinaWeiboBinding::store(const kit::SinaWeibo& client) {
    const auto& expiry = client.expirationDate();
    auto token = seal(client.accessToken());
    auto date = seal(expiry ? kit::Date::formatDateTime(*expiry) : "");
    auto user = seal(client.userID());
    auto refresh = seal(client.refreshToken().value_or(""));
    // Nothing is written until all four texts are sealed, so a failure leaves the earlier binding
    // whole.
    if (!token || !date || !user || !refresh) return;
    auto& defaults = kit::UserDefaults::standard();
    defaults.setObject({{kAccessTokenKey, *token},
                        {kExpirationDateKey, *date},
                        {kUserIDKey, *user},
                        {kRefreshTokenKey, *refresh}},
                       kAuthDataKey);
    defaults.synchronize();
}

void SinaWeiboBinding::remove() {
    auto& defaults = kit::UserDefaults::standard();
    defaults.removeObjectForKey(kAuthDataKey);
    defaults.removeObjectForKey(kNickKey);
}

void SinaWeiboBinding::wipeCredentials(kit::SinaWeibo& client) {
    client.setAccessToken("");
    client.setUserID("");
    client.setExpirationDate(std::nullopt);
}

// Asks only whether an entry exists and does not open it, so this can be true while nick() gives
// none.
bool SinaWeiboBinding::hasNick() {
    return !kit::UserDefaults::standard().objectForKey(kNickKey).is_null();
}

std::optional<std::string> SinaWeiboBinding::nick() {
    const kit::Value stored = kit::UserDefaults::standard().objectForKey(kNickKey);
    return stored.is_string() ? open(stored.get<std::string>()) : std::nullopt;
}

// The client must already hold its user id, from a sign-in or from restore(), because the request
// names the account by it.
void SinaWeiboBinding::requestNick(kit::SinaWeibo& client,
                                   std::weak_ptr<kit::SinaWeiboRequestDelegate> delegate) {
    client.requestWithURL(kNickPath, {{"uid", client.userID()}}, "GET", std::move(delegate));
}

bool SinaWeiboBinding::storeNick(const kit::SinaWeibo& client, const kit::Value& result) {
    const kit::Value& name = kit::get(result, "screen_name");
    if (!client.isLoggedIn() || !name.is_string()) return false;
    auto sealed = seal(name.get<std::string>());
    if (!sealed) return false;
    auto& defaults = kit::UserDefaults::standard();
    defaults.setObject(*sealed, kNickKey);
    defaults.synchronize();
    return true;
}

}  // namespace talvex
