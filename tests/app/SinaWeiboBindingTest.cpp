/*
 * Checks how a Weibo login outlives the client object that holds it: the credentials are sealed
 * into encrypted Base64 texts, kept in the user defaults, and opened again when a new client is
 * made. Tests either store a filled client or put hand-made values under the same key, then make a
 * fresh client and compare what it restored. The defaults are the only link between the two
 * clients, so the order of write and client() matters. The screen name is kept with the binding
 * but follows rules of its own. The literal sealed texts hold only for the passphrase that the
 * fixture sets before a test body runs.
 */
#include "ShareViews/SinaWeiboBinding.h"

#include "SinaWeiboFixture.h"
#include "kit/base/Date.h"
#include "kit/security/Crypto.h"

#include <sys/stat.h>

namespace talvex::test {
namespace {

class SinaWeiboBindingTest : public SinaWeiboFixture {
  protected:
    // Restores whatever the defaults hold at the moment of the call, so a test writes its data
    // first. With nothing usable stored the result is a logged-out client, not null.
    std::shared_ptr<kit::SinaWeibo> client() { return SinaWeiboBinding::makeClient({}); }
    static std::string sealed(const std::string& plain) { return *SinaWeiboBinding::seal(plain); }
    static kit::Value storedData() { return defaults().objectForKey(SinaWeiboBinding::kAuthDataKey); }
};

// The literal answers pin the cipher, the key and the encoding together. A round trip alone would
// still pass after a change to one of them, while bindings already on disk could no longer be
// opened.
TEST_F(SinaWeiboBindingTest, SealingGivesTheKnownAnswersAndOpensAgain) {
    EXPECT_EQ(SinaWeiboBinding::seal(""), "+ZiOJBITiYObtGni6F9bgw==");
    EXPECT_EQ(SinaWeiboBinding::seal("1234567890"), "q/8jdcYBR9+Bs0bve7VQRw==");
    EXPECT_EQ(SinaWeiboBinding::open("q/8jdcYBR9+Bs0bve7VQRw=="), "1234567890");
    EXPECT_EQ(SinaWeiboBinding::open(sealed("壁纸控小薇")), "壁纸控小薇");
    // Equal input gives equal output, so no random salt or vector goes into a sealed text. The
    // literal comparisons above depend on that.
    EXPECT_EQ(sealed("2.00abc"), sealed("2.00abc"));
    // Base64 writes 4 characters for each started group of 3 bytes: 32 bytes make 11 groups, so 44
    // characters.
    EXPECT_EQ(sealed(std::string(16, 'x')).size(), 44u);  // 32 cipher bytes: a whole block of padding
}

TEST_F(SinaWeiboBindingTest, StoringWritesFourSealedTextsToDisk) {
    auto weibo = client();
    weibo->setAccessToken("2.00abc");
    weibo->setUserID("2873619405");
    const double expiry = kit::Date::now() + 3600;
    weibo->setExpirationDate(expiry);
    SinaWeiboBinding::store(*weibo);

    const kit::Value data = storedData();
    ASSERT_TRUE(data.is_object());
    EXPECT_EQ(data.size(), 4u);
    EXPECT_EQ(SinaWeiboBinding::open(kit::stringValue(data["AccessTokenKey"])), "2.00abc");
    EXPECT_EQ(SinaWeiboBinding::open(kit::stringValue(data["UserIDKey"])), "2873619405");
    // The expiry is kept as formatted date text, not as a number. The exact comparison at the end
    // shows that formatting and parsing lose nothing for this value.
    EXPECT_EQ(SinaWeiboBinding::open(kit::stringValue(data["ExpirationDateKey"])),
              kit::Date::formatDateTime(expiry));
    // No refresh token: the sealed empty text all the same.
    EXPECT_EQ(kit::stringValue(data["refresh_token"]), "+ZiOJBITiYObtGni6F9bgw==");

    // Forced to disk (by the save queue: the main thread does not wait for it), readable by the owner only.
    drain();
    struct stat info {};
    ASSERT_EQ(stat(kit::UserDefaults::filePath().c_str(), &info), 0);
    // The mask strips the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto restored = client();
    EXPECT_TRUE(restored->isLoggedIn());
    EXPECT_EQ(restored->accessToken(), "2.00abc");
    EXPECT_EQ(restored->userID(), "2873619405");
    EXPECT_EQ(restored->expirationDate(), expiry);
}

TEST_F(SinaWeiboBindingTest, ABindingWithoutExpiryRoundTripsAsLoggedIn) {
    auto weibo = client();
    weibo->setAccessToken("t");
    weibo->setUserID("1");
    // The far-future value goes through the same date text as a real expiry and must parse back to
    // exactly this constant.
    weibo->setExpirationDate(kit::SinaWeibo::kDistantFuture);
    weibo->setRefreshToken("r");
    SinaWeiboBinding::store(*weibo);
    EXPECT_EQ(SinaWeiboBinding::open(kit::stringValue(storedData()["refresh_token"])), "r");

    auto restored = client();
    EXPECT_TRUE(restored->isLoggedIn());
    EXPECT_EQ(restored->expirationDate(), kit::SinaWeibo::kDistantFuture);
    EXPECT_FALSE(restored->refreshToken());  // never read back
}

TEST_F(SinaWeiboBindingTest, EachFailureOfAStoredValueRestoresNothing) {
    // Three good entries, so that a row below fails through the one part it changes.
    const std::string token = sealed("t"), user = sealed("1"), date = sealed("2030-01-02 03:04:05");
    const std::string foreign = *kit::Crypto::encryptText("t", "another_passphrase_of_31_chars_");
    // The bytes 0xff and 0xfe never occur in UTF-8. The passphrase must equal the fixture's, so
    // that decryption works and the text alone is bad.
    const std::string notUtf8 = *kit::Crypto::encryptText("\xff\xfe", "test_binding_passphrase_abcdefg");
    struct Case {
        const char* name;
        kit::Value data;
    };
    // Restoring is all or nothing: one bad entry leaves token, user and expiry unset, even when
    // the other two are good. In the Base64 rows, "*" is outside the alphabet, while "AAAA" is
    // valid but decodes to 3 bytes, less than one 16-byte block.
    const Case cases[] = {
        {"no binding", kit::Value()},
        {"not a dictionary", kit::Value::array({token, date, user})},
        {"no expiry entry", {{"AccessTokenKey", token}, {"UserIDKey", user}}},
        {"no user entry", {{"AccessTokenKey", token}, {"ExpirationDateKey", date}}},
        {"token not text", {{"AccessTokenKey", 42}, {"ExpirationDateKey", date}, {"UserIDKey", user}}},
        {"user not text", {{"AccessTokenKey", token}, {"ExpirationDateKey", date}, {"UserIDKey", 1}}},
        {"token not Base64", {{"AccessTokenKey", "t*k"}, {"ExpirationDateKey", date}, {"UserIDKey", user}}},
        {"token not whole blocks",
         {{"AccessTokenKey", "AAAA"}, {"ExpirationDateKey", date}, {"UserIDKey", user}}},
        {"user under another passphrase",
         {{"AccessTokenKey", token}, {"ExpirationDateKey", date}, {"UserIDKey", foreign}}},
        {"expiry not UTF-8",
         {{"AccessTokenKey", token}, {"ExpirationDateKey", notUtf8}, {"UserIDKey", user}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().setObject(c.data, SinaWeiboBinding::kAuthDataKey);
        auto weibo = client();
        EXPECT_EQ(weibo->accessToken(), "");
        EXPECT_EQ(weibo->userID(), "");
        EXPECT_FALSE(weibo->expirationDate());
    }
}

// Unlike an entry that cannot be opened, a date that opens but does not parse costs only the
// expiry. Token and user are restored, yet without an expiry the client does not count as logged
// in.
TEST_F(SinaWeiboBindingTest, AnExpiryThatDoesNotParseLeavesTheClientLoggedOut) {
    for (const char* text : {"", "2030-13-40 00:00:00", "tomorrow"}) {
        SCOPED_TRACE(text);
        defaults().setObject({{"AccessTokenKey", sealed("t")},
                              {"ExpirationDateKey", sealed(text)},
                              {"UserIDKey", sealed("1")}},
                             SinaWeiboBinding::kAuthDataKey);
        auto weibo = client();
        EXPECT_EQ(weibo->accessToken(), "t");
        EXPECT_EQ(weibo->userID(), "1");
        EXPECT_FALSE(weibo->expirationDate());
        EXPECT_FALSE(weibo->isLoggedIn());
    }
}

TEST_F(SinaWeiboBindingTest, ANickIsStoredOnlyAsTextWhileTheClientHoldsCredentials) {
    auto weibo = client();
    weibo->setAccessToken("t");
    weibo->setUserID("1");
    weibo->setExpirationDate(kit::Date::now() + 60);
    struct Case {
        std::string answer;
        bool stored;
    };
    // The accepted answer has to stay last: nothing clears the nick between rows, so hasNick()
    // would remain true for a refused row after it. The first row is refused for its length, 257
    // characters.
    const Case cases[] = {
        {R"({"screen_name":")" + std::string(257, 'n') + R"("})", false},
        {R"({"screen_name":42})", false},
        {R"({"name":"n"})", false},
        {R"(["screen_name"])", false},
        {R"({"screen_name":"壁纸控小薇"})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(SinaWeiboBinding::storeNick(*weibo, *kit::parseJson(c.answer)), c.stored);
        EXPECT_EQ(SinaWeiboBinding::hasNick(), c.stored);
    }
    EXPECT_EQ(SinaWeiboBinding::nick(), "壁纸控小薇");

    // An answer that arrives after the credentials were dropped stores nothing.
    SinaWeiboBinding::remove();
    // remove() does not touch a live client, so the token is cleared separately to get the
    // logged-out state.
    weibo->setAccessToken("");
    EXPECT_FALSE(SinaWeiboBinding::storeNick(*weibo, *kit::parseJson(R"({"screen_name":"late"})")));
    EXPECT_FALSE(SinaWeiboBinding::hasNick());
}

TEST_F(SinaWeiboBindingTest, RemovingDropsBindingAndNickButNotAnExistingClientsCredentials) {
    auto weibo = client();
    weibo->setAccessToken("t");
    weibo->setUserID("1");
    weibo->setExpirationDate(kit::Date::now() + 60);
    SinaWeiboBinding::store(*weibo);
    SinaWeiboBinding::storeNick(*weibo, {{"screen_name", "n"}});

    SinaWeiboBinding::remove();
    EXPECT_TRUE(storedData().is_null());
    EXPECT_FALSE(SinaWeiboBinding::hasNick());
    // Removal works on the defaults only. A caller that wants the live client logged out must
    // clear its credentials as well; a client made afterwards finds nothing to restore.
    EXPECT_TRUE(weibo->isLoggedIn());
    EXPECT_FALSE(client()->isLoggedIn());
}

TEST_F(SinaWeiboBindingTest, TheNickRequestAsksForTheUsersId) {
    auto weibo = client();
    weibo->setAccessToken("t");
    weibo->setUserID("2873619405");
    weibo->setExpirationDate(kit::Date::now() + 60);
    SinaWeiboBinding::requestNick(*weibo, {});
    ASSERT_TRUE(lastTo("users/show.json"));
    auto sent = transport->request(*lastTo("users/show.json"));
    // The address is the API base from the fixture's settings, the path, and the user ID held by
    // the client.
    EXPECT_EQ(sent.url, "http://api.test/2/users/show.json?uid=2873619405");
    EXPECT_EQ(sent.method, "GET");
}

}  // namespace
}  // namespace talvex::test
