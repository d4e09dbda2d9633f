#pragma once

#include "ShareViews/SinaWeiboBinding.h"

#include "kit/base/Date.h"
#include "kit/base/Make.h"
#include "kit/sdk/SinaWeibo.h"

#include <memory>

namespace talvex::test {

// A stored microblog binding, as a sign-in leaves it: a token that expires in expiresIn seconds and,
// with withNick, the account's screen name.
inline void storeBinding(double expiresIn = 3600, bool withNick = true) {
    auto weibo = kit::make<kit::SinaWeibo>("k", "s", "http://site.test/weibo/callback",
                                           std::weak_ptr<kit::SinaWeiboDelegate>());
    weibo->setAccessToken("2.00tok");
    weibo->setUserID("2873619405");
    weibo->setExpirationDate(kit::Date::now() + expiresIn);
    SinaWeiboBinding::store(*weibo);
    if (withNick) SinaWeiboBinding::storeNick(*weibo, {{"screen_name", "壁纸控小薇"}});
}

}  // namespace talvex::test
