#pragma once

#include "WallpaperModel/ClientQuery.h"

#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace talvex {

// The one usage reporter: each doPingback_ operation sends one GET to the ping server and returns at
// once; nothing is read back, queued or retried. It keeps the client query tail built at its creation,
// which picture addresses and the feedback request append too (getHRV).
class PingbackService {
  public:
    // Made on the first call from any thread; a second caller waits for that creation.
    static std::shared_ptr<PingbackService> sharedPingbackService();
    // The ping server's base address ("http://host/").
    static std::string serviceHttpTag();

    void init();

    const std::string& hrv() const { return hrv_; }
    const std::string& getHRV() const { return hrv_; }
    // The tail, "&netstatus=" and the network state last handed over.
    std::string getHRVWithNetStatus() const;
    // The network state the reports carry from now on ("" until the network watch has reported);
    // may be called from any thread.
    std::string netStatus() const;
    void setNetStatus(std::string status);

    // An operation whose id is missing sends nothing.
    void doPingback_firstLaunch();
    void doPingback_openFromNotification();
    void doPingback_slidetosearch();
    void doPingback_slidetolist();
    void doPingback_tosearch();
    void doPingback_tolist();
    void doPingback_cate(const std::optional<std::string>& cateId);
    void doPingback_setconfig();
    void doPingback_slideupdate(const std::optional<std::string>& cateId);
    void doPingback_slideend(const std::optional<std::string>& cateId);
    void doPingback_searchReturnNull(const std::optional<std::string>& word);
    void doPingback_dailyqualityFirst(const std::optional<std::string>& wallpaperId);
    void doPingback_catebanner(const std::optional<std::string>& bannerId);
    void doPingback_openpravikappstore();
    // kind: "open", "close" or "preview".
    void doPingback_petal(const std::optional<std::string>& wallpaperId, const std::string& openOrClose);
    void doPingback_petal_share(const std::optional<std::string>& wallpaperId);
    void doPingback_petal_download(const std::optional<std::string>& wallpaperId);
    void doPingback_previewbuttonback(const std::optional<std::string>& wallpaperId);
    void doPingback_previewdownslideback(const std::optional<std::string>& wallpaperId);
    void doPingback_tomainpreview(const std::optional<std::string>& wallpaperId);
    void doPingback_tolockscreen(const std::optional<std::string>& wallpaperId);
    void doPingback_exitmainscreen(const std::optional<std::string>& wallpaperId);
    void doPingback_exitlockscreen(const std::optional<std::string>& wallpaperId);
    void doPingback_detailleft(const std::optional<std::string>& wallpaperId);
    void doPingback_detailright(const std::optional<std::string>& wallpaperId);
    void doPingback_detailclickclose(const std::optional<std::string>& wallpaperId);
    void doPingback_detailslideclose(const std::optional<std::string>& wallpaperId);
    // platform: "sina", "weixin0" (chat) or "weixin1" (timeline).
    void doPingback_shareplantform(const std::string& plantform,
                                   const std::optional<std::string>& wallpaperId);
    void doPingback_searchbox();
    void doPingback_searchBtnClick();
    void doPingback_searchCancelbtn();
    void doPingback_searchClickClearBtn();
    void doPingback_editorrecommend(const std::optional<std::string>& recommendId);
    void doPingback_configreturn();
    void doPingback_clearcache();
    void doPingback_configsina();
    void doPingback_configscore();
    void doPingback_configfeedback();
    void doPingback_configabout();
    void doPingback_feedbackreturn();
    void doPingback_aboutreturn();
    void doPingback_aboutclick();
    void doPingback_shareclose(const std::optional<std::string>& wallpaperId);
    void doPingback_sharepublish(const std::optional<std::string>& wallpaperId);
    void doPingback_shareattentioncancel(const std::optional<std::string>& wallpaperId);

  private:
    // The ping server, path, the fields and getHRVWithNetStatus (ClientQuery); a value that cannot be
    // escaped sends nothing.
    void send(std::string_view path, std::initializer_list<ClientQuery::Field> fields = {});
    // One value after prefix; nothing is sent when the value is missing.
    void sendValue(std::string_view path, std::string_view prefix, const std::optional<std::string>& value);

    std::string hrv_;
    mutable std::mutex mutex_;
    std::string netStatus_;
};

}  // namespace talvex
