#pragma once

#include "ListItems.h"
#include "ListViewsFixture.h"
#include "PhotoBrowser/VelkZBPhotoBrowser.h"

#include "ImageListView_time/ImageListBrowserHandOff.h"
#include "ImageListView_time/ImageListSession.h"
#include "ImageListView_time/ImageListViewController.h"
#include "ImageListView_time/LastpageViewController.h"
#include "ImageListView_time/TopNavigationView/TipViewController.h"
#include "ImageListView_time/TopNavigationView/TopNavigationViewController.h"
#include "PhotoBrowser/VelkZBphoto.h"
#include "SearchView/SearchDataErrorViewController.h"
#include "WallpaperModel/WallpaperModel.h"

#include "kit/components/ProgressHUD.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace talvex::test {

// The wallpaper list in the key window, with helpers that answer its requests the way the content
// server does.
class ImageListFixture : public ListViewsFixture {
  protected:
    ImageListFixture() {
        list = kit::make<ImageListViewController>();
        window->addSubview(list->view());
        drain();
    }
    ~ImageListFixture() override {
        // An open browser holds the list as its data source until it closes.
        if (auto browser = list->browserHandOff()->photoBrowser()) browser->dismissMe();
        kit::ProgressHUD::dismiss();
        advance(1);
    }

    // Points the list at a content and restarts it; its first request is then waiting.
    void open(ListKind kind, const std::string& id, const std::string& name = "name") {
        list->showList({kind, id, name});
        drain();
    }
    bool pending(const std::string& url) const {
        auto index = transport->find(url);
        return index && transport->state(*index) == kit::ScriptedTransport::State::Pending;
    }
    // Answers (or fails as an unreachable server) the latest request for url; a test fails when there
    // is none.
    void reply(const std::string& url, const std::string& body) {
        auto index = transport->find(url);
        ASSERT_TRUE(index) << "no request " << url;
        answer(*index, body);
    }
    void failRequest(const std::string& url) {
        auto index = transport->find(url);
        ASSERT_TRUE(index) << "no request " << url;
        fail(*index);
    }
    // The usage reports sent so far, as their paths with values ("slideend.gif?cate_id=7&").
    std::vector<std::string> pings() const {
        std::vector<std::string> out;
        const std::string base = "http://ping.test/";
        const std::string end = hrv() + "&netstatus=";
        for (auto url : requestedAddresses()) {
            if (!url.starts_with(base)) continue;
            url = url.substr(base.size());
            if (auto at = url.find(end); at != std::string::npos) url = url.substr(0, at);
            out.push_back(url);
        }
        return out;
    }
    // The latest request whose address starts with prefix.
    std::optional<std::size_t> lastTo(const std::string& prefix) const {
        const auto addresses = requestedAddresses();
        for (std::size_t i = addresses.size(); i-- > 0;)
            if (addresses[i].starts_with(prefix)) return i;
        return std::nullopt;
    }
    std::size_t countOf(const std::string& prefix) const {
        const auto addresses = requestedAddresses();
        return std::size_t(std::count_if(addresses.begin(), addresses.end(),
                                         [&](const std::string& url) { return url.starts_with(prefix); }));
    }

    // Category page: items "p<first>", "p<first+1>", ... with paths "/t<id>.jpg".
    static std::string categoryPage(int count, const std::string& end = "0", int first = 1) {
        kit::Value page{
            {"list_type", "0"},
            {"root_site", "http://img.test"},
            {"count", "500"},
            {"end", end},
            {"wallpaper", listItems(count, first)},
            {"banner", kit::Value::array({kit::Value{{"banner_pic", "http://img.test/b.jpg"},
                                                     {"banner_id", "b1"},
                                                     {"banner_txt", "http://img.test/bt.png"}}})}};
        return page.dump();
    }
    static kit::Value day(const std::string& d, int pictures, const std::string& id) {
        kit::Value group{{"subject", ""},
                         {"pic_url", "http://img.test/" + id + ".jpg"},
                         {"id", id},
                         {"layer_url", "http://img.test/" + id + "t.png"},
                         {"d_wallpaper", listItems(pictures)}};
        if (!d.empty()) group["d"] = d;
        return group;
    }
    static std::string dailyPage(const kit::Value& days, const std::string& end = "0") {
        return kit::Value{{"list_type", "1"}, {"root_site", "http://img.test"},     {"count", "90"},
                          {"end", end},       {"banner", "http://img.test/ad.png"}, {"wallpaper", days}}
            .dump();
    }
    // A category list "7" showing the first page (its check found a change at time "150").
    void showCategory(int items = 30, const std::string& end = "0") {
        open(ListKind::Category, "7");
        reply(checkUrl("7"), R"({"date":"150"})");
        reply(pageUrl("7", 1, "150"), categoryPage(items, end));
        advance(1.5);
    }
    std::vector<std::string> images(int section = 0) const {
        std::vector<std::string> out;
        const auto& contents = list->session()->contents();
        for (int row = 0; row < contents.imageCount(section); ++row)
            out.push_back(contents.thumbnailAt(section, row).value());
        return out;
    }
    // A section's title, as the list stores it.
    std::string sectionTitle(int section) const {
        const kit::Value stored = list->session()->contents().snapshotValue({});
        return kit::text(kit::get(kit::get(stored, "smallPicurlArray"), std::size_t(section)), "time")
            .value_or("");
    }
    // Photos as "id:section:row", headers marked with "H".
    std::vector<std::string> photos() const {
        std::vector<std::string> out;
        for (const auto& photo : list->session()->contents().photos())
            out.push_back((photo.isHeader ? "H" : "") + photo.id + ":" + std::to_string(photo.section) + ":" +
                          std::to_string(photo.row));
        return out;
    }
    // The banner's fields; empty when there is none.
    ImageListContents::Banner banner() const {
        return list->session()->contents().banner().value_or(ImageListContents::Banner{});
    }
    std::string tip() const {
        auto strip = list->topNavigationVC()->tipVC();
        return strip->view()->isHidden() ? "" : strip->tipLabel()->text();
    }
    bool errorPanelShows() const {
        return list->searchDataErrorVC() && list->searchDataErrorVC()->view()->superview();
    }
    bool loadingShows() const { return list->loadingView() && list->loadingView()->superview(); }
    bool endViewShows() const {
        return list->endview() && list->endview()->view()->superview() &&
               !list->endview()->view()->isHidden();
    }
    std::optional<kit::Value> stored(const std::string& key) const {
        return list->session()->model()->wallpaperReadListDataForKey(key);
    }

    std::shared_ptr<ImageListViewController> list;
};

}  // namespace talvex::test
