/*
 * Turns app events into GET requests that carry everything in their address. A doPingback_ method
 * picks one of the path constants and goes through send, directly or by way of sendValue, which
 * drops the event when its value is missing. send joins server, path, fields and tail, then starts
 * the request with no callbacks. The tail is fixed when init runs, while the network state is read
 * afresh for each report, so only that state needs mutex_. The shared object has a separate lock
 * of its own.
 */
#include "HTTPService/PingbackService.h"

#include "WallpaperModel/ClientQuery.h"
#include "WallpaperModel/ClientQueryTail.h"
#include "kit/base/Make.h"
#include "kit/base/Settings.h"
#include "kit/net/HttpClient.h"
#include "kit/runtime/ProcessState.h"

#include <mutex>

namespace talvex {
namespace {

// Handed to each report's request as its timeout interval; no other request in the app is governed
// by it.
constexpr double kReportTimeout = 8;

// The ping server's own names for the events.
constexpr std::string_view firstlaunch = "firstlaunch.gif?";
constexpr std::string_view openfromnotification = "notification.gif?";
constexpr std::string_view slidetosearch = "slidetosearch.gif?";
constexpr std::string_view slidetolist = "slidetolist.gif?";
constexpr std::string_view tosearch = "tosearch.gif?";
constexpr std::string_view tolist = "tolist.gif?";
// This path already ends in the key of its first value, so its method passes an empty prefix: id
// 12 gives "cate.gif?cate_id=12". Paths that end in "?" or "&" need the key in the prefix instead.
// Changing the end of a path means changing the prefix its method passes.
constexpr std::string_view cate = "cate.gif?cate_id=";
constexpr std::string_view setconfig = "setconfig.gif?";
constexpr std::string_view slideupdate = "slideupdate.gif?cate_id=";
constexpr std::string_view slideend = "slideend.gif?cate_id=";
constexpr std::string_view searchPingback = "search.gif?";
// Carries a fixed t=first and ends in "&", so the method has to supply "wp_id=" itself.
constexpr std::string_view dailyquality = "dailyquality.gif?t=first&";
constexpr std::string_view catebanner = "catebanner.gif?";
constexpr std::string_view openpravikappstore = "openpravikappstore.gif?";
constexpr std::string_view petal = "petal.gif?wp_id=";
constexpr std::string_view share = "share.gif?wp_id=";
constexpr std::string_view download = "dl.gif?wp_id=";
constexpr std::string_view previewbuttonback = "previewbuttonback.gif?wp_id=";
constexpr std::string_view previewdownslideback = "previewdownslideback.gif?wp_id=";
// The constant, the method and the path differ in name here: doPingback_tomainpreview sends
// tomainscreen.gif.
constexpr std::string_view mainpreview = "tomainscreen.gif?wp_id=";
constexpr std::string_view lockscreen = "tolockscreen.gif?wp_id=";
constexpr std::string_view exitmainscreen = "exitmainscreen.gif?wp_id=";
constexpr std::string_view exitlockscreen = "exitlockscreen.gif?wp_id=";
constexpr std::string_view detailleft = "detailleft.gif?wp_id=";
constexpr std::string_view detailright = "detailright.gif?wp_id=";
constexpr std::string_view detailclickclose = "detailclickclose.gif?wp_id=";
constexpr std::string_view detailslideclose = "detailslideclose.gif?wp_id=";
constexpr std::string_view sharePlantform = "shareplantform.gif?";
constexpr std::string_view searchbox = "searchbox.gif?";
constexpr std::string_view editorrecommend = "editorrecommend.gif?subject=";
constexpr std::string_view configreturn = "configreturn.gif?";
constexpr std::string_view clearcache = "clearcache.gif?";
constexpr std::string_view configsina = "configsina.gif?";
constexpr std::string_view configscore = "configscore.gif?";
constexpr std::string_view configfeedback = "configfeedback.gif?";
constexpr std::string_view configabout = "configabout.gif?";
constexpr std::string_view feedbackreturn = "feedbackreturn.gif?";
constexpr std::string_view aboutreturn = "aboutreturn.gif?";
constexpr std::string_view aboutclick = "aboutclick.gif?";
constexpr std::string_view shareclose = "shareclose.gif?wp_id=";
constexpr std::string_view sharepublish = "sharepublish.gif?wp_id=";
constexpr std::string_view shareattentioncancel = "shareattentioncancel.gif?wp_id=";

}  // namespace

// The statics live as long as the process, so the reset hook can use them without capturing
// anything. The hook is registered once, by the initialisation of forgets, before this call takes
// the lock. A caller that keeps the returned pointer across a reset goes on using the old object
// with its old tail.
std::shared_ptr<PingbackService> PingbackService::sharedPingbackService() {
    static std::mutex mutex;
    static std::shared_ptr<PingbackService> shared;
    // Its tail is built from the device of the moment: a fresh world makes it again.
    [[maybe_unused]] static const bool forgets = kit::ProcessState::registerReset([] {
        // Takes the same lock as the lookup, so a reset cannot fall between the null check and the
        // copy that is returned.
        std::lock_guard lock(mutex);
        shared.reset();
    });
    std::lock_guard lock(mutex);
    // Created while the lock is held, so two first callers cannot end up with two reporters.
    if (!shared) shared = kit::make<PingbackService>();
    return shared;
}

// Asks the settings on every call and keeps no copy, so a changed server applies from the next
// report on.
std::string PingbackService::serviceHttpTag() {
    return kit::Settings::current().pingServer();
}

// hrv_ is written here and nowhere else, and getHRV hands out a reference to it without a lock.
// This must therefore be finished before other threads use the object; until then the tail is
// empty.
void PingbackService::init() {
    hrv_ = ClientQueryTail::ofThisInstallation().text();
}

// Calls netStatus, which locks mutex_ itself, so it must not be called with that mutex held:
// std::mutex is not recursive. With a tail of "a=1" and a state of "wifi" the result is
// "a=1&netstatus=wifi"; before any state is set it ends in "netstatus=".
std::string PingbackService::getHRVWithNetStatus() const {
    return getHRV() + "&netstatus=" + netStatus();
}

// Returns a copy made under the lock; a reference would be read after the lock is released, while
// setNetStatus may be writing.
std::string PingbackService::netStatus() const {
    std::lock_guard lock(mutex_);
    return netStatus_;
}

void PingbackService::setNetStatus(std::string status) {
    std::lock_guard lock(mutex_);
    netStatus_ = std::move(status);
}

// The path is copied into the address before the method returns, so a view of a temporary string
// is fine as an argument.
void PingbackService::send(std::string_view path, std::initializer_list<ClientQuery::Field> fields) {
    auto address = ClientQuery::address(serviceHttpTag() + std::string(path), fields, getHRVWithNetStatus());
    // No address could be formed from the fields, so the event is dropped without telling the
    // caller.
    if (!address) return;

    kit::HttpClient client(serviceHttpTag());
    auto request = client.requestWithMethod("GET", *address);
    request.setTimeoutInterval(kReportTimeout);
    // Both callbacks are null: neither an answer nor a failure reaches the app.
    client.operationWithRequest(std::move(request), nullptr, nullptr)->start();
}

// Tests for a missing value, not for an empty one: an empty string still goes on to send.
void PingbackService::sendValue(std::string_view path, std::string_view prefix,
                                const std::optional<std::string>& value) {
    if (value) send(path, {{prefix, *value}});
}

void PingbackService::doPingback_firstLaunch() {
    send(firstlaunch);
}
void PingbackService::doPingback_openFromNotification() {
    send(openfromnotification);
}
void PingbackService::doPingback_slidetosearch() {
    send(slidetosearch);
}
void PingbackService::doPingback_slidetolist() {
    send(slidetolist);
}
void PingbackService::doPingback_tosearch() {
    send(tosearch);
}
void PingbackService::doPingback_tolist() {
    send(tolist);
}
void PingbackService::doPingback_setconfig() {
    send(setconfig);
}
void PingbackService::doPingback_openpravikappstore() {
    send(openpravikappstore);
}
void PingbackService::doPingback_searchbox() {
    send(searchbox);
}
void PingbackService::doPingback_configreturn() {
    send(configreturn);
}
void PingbackService::doPingback_clearcache() {
    send(clearcache);
}
void PingbackService::doPingback_configsina() {
    send(configsina);
}
void PingbackService::doPingback_configscore() {
    send(configscore);
}
void PingbackService::doPingback_configfeedback() {
    send(configfeedback);
}
void PingbackService::doPingback_configabout() {
    send(configabout);
}
void PingbackService::doPingback_feedbackreturn() {
    send(feedbackreturn);
}
void PingbackService::doPingback_aboutreturn() {
    send(aboutreturn);
}
void PingbackService::doPingback_aboutclick() {
    send(aboutclick);
}

// The three search button events share one path and are told apart by t. The "&" closes that pair,
// since no field follows it.
void PingbackService::doPingback_searchBtnClick() {
    send(std::string(searchPingback) + "t=click&");
}
void PingbackService::doPingback_searchCancelbtn() {
    send(std::string(searchPingback) + "t=cancel&");
}
void PingbackService::doPingback_searchClickClearBtn() {
    send(std::string(searchPingback) + "t=clickclearrecord&");
}

void PingbackService::doPingback_cate(const std::optional<std::string>& cateId) {
    sendValue(cate, "", cateId);
}
void PingbackService::doPingback_slideupdate(const std::optional<std::string>& cateId) {
    sendValue(slideupdate, "", cateId);
}
void PingbackService::doPingback_slideend(const std::optional<std::string>& cateId) {
    sendValue(slideend, "", cateId);
}
// The prefix holds a fixed pair as well as the key: the word "sky" gives
// "search.gif?t=returnnull&key=sky".
void PingbackService::doPingback_searchReturnNull(const std::optional<std::string>& word) {
    sendValue(searchPingback, "t=returnnull&key=", word);
}
void PingbackService::doPingback_dailyqualityFirst(const std::optional<std::string>& wallpaperId) {
    sendValue(dailyquality, "wp_id=", wallpaperId);
}
// The banner's id travels under the key wp_id, not under a key of its own.
void PingbackService::doPingback_catebanner(const std::optional<std::string>& bannerId) {
    sendValue(catebanner, "wp_id=", bannerId);
}
// Has two fields, so it checks the id itself instead of using sendValue. The second prefix brings
// its own "&": id 7 and "open" give "petal.gif?wp_id=7&t=open".
void PingbackService::doPingback_petal(const std::optional<std::string>& wallpaperId,
                                       const std::string& openOrClose) {
    if (wallpaperId) send(petal, {{"", *wallpaperId}, {"&t=", openOrClose}});
}
// The platform comes first here, as in "shareplantform.gif?plantform=sina&wp_id=7". A missing
// picture id drops the whole report, although the platform is known.
void PingbackService::doPingback_shareplantform(const std::string& plantform,
                                                const std::optional<std::string>& wallpaperId) {
    if (wallpaperId) send(sharePlantform, {{"plantform=", plantform}, {"&wp_id=", *wallpaperId}});
}
void PingbackService::doPingback_editorrecommend(const std::optional<std::string>& recommendId) {
    sendValue(editorrecommend, "", recommendId);
}

// Events that name one picture.
void PingbackService::doPingback_petal_share(const std::optional<std::string>& id) {
    sendValue(share, "", id);
}
void PingbackService::doPingback_petal_download(const std::optional<std::string>& id) {
    sendValue(download, "", id);
}
void PingbackService::doPingback_previewbuttonback(const std::optional<std::string>& id) {
    sendValue(previewbuttonback, "", id);
}
void PingbackService::doPingback_previewdownslideback(const std::optional<std::string>& id) {
    sendValue(previewdownslideback, "", id);
}
void PingbackService::doPingback_tomainpreview(const std::optional<std::string>& id) {
    sendValue(mainpreview, "", id);
}
void PingbackService::doPingback_tolockscreen(const std::optional<std::string>& id) {
    sendValue(lockscreen, "", id);
}
void PingbackService::doPingback_exitmainscreen(const std::optional<std::string>& id) {
    sendValue(exitmainscreen, "", id);
}
void PingbackService::doPingback_exitlockscreen(const std::optional<std::string>& id) {
    sendValue(exitlockscreen, "", id);
}
void PingbackService::doPingback_detailleft(const std::optional<std::string>& id) {
    sendValue(detailleft, "", id);
}
void PingbackService::doPingback_detailright(const std::optional<std::string>& id) {
    sendValue(detailright, "", id);
}
void PingbackService::doPingback_detailclickclose(const std::optional<std::string>& id) {
    sendValue(detailclickclose, "", id);
}
void PingbackService::doPingback_detailslideclose(const std::optional<std::string>& id) {
    sendValue(detailslideclose, "", id);
}
void PingbackService::doPingback_shareclose(const std::optional<std::string>& id) {
    sendValue(shareclose, "", id);
}
void PingbackService::doPingback_sharepublish(const std::optional<std::string>& id) {
    sendValue(sharepublish, "", id);
}
void PingbackService::doPingback_shareattentioncancel(const std::optional<std::string>& id) {
    sendValue(shareattentioncancel, "", id);
}

}  // namespace talvex
