#pragma once

#include "WallpaperModel/ClientQueryTail.h"
#include "WallpaperModel/WallpaperModelDelegrate.h"
#include "kit/base/Value.h"
#include "kit/ui/AlertViewDelegate.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kit {
class Operation;
class OperationQueue;
}  // namespace kit

namespace talvex {

// The content-access object: sends every content-server and search request (each ending with the
// client query tail), keeps the Documents caches and the update times and answers through its delegate
// on the main thread. Each owner makes its own (kit::make); what models share lives in the user defaults,
// the Documents folder and the picture-detail cache.
class WallpaperModel : public std::enable_shared_from_this<WallpaperModel>, public kit::AlertViewDelegate {
  public:
    void init();

    std::shared_ptr<WallpaperModelDelegrate> delegrate() const;
    void setDelegrate(std::weak_ptr<WallpaperModelDelegrate> delegrate);

    // Update time and pages of a category, asked on the main thread. Each kind keeps its latest
    // request; a new one cancels the old, whose error callback still comes.
    void wallpaperDataCheckUpdateTimeByCate(const std::string& cateId, bool autoUpdate);
    // direction 0: first page (stores time for the category when delivered), 1: a further page.
    void wallpaperDataByCate(const std::string& cateId, int page, const std::string& time, int direction);
    std::string getPicUpdateTimeByCateID(const std::string& cateId);
    void savePicUpdateTimeByCateID(const std::string& cateId, const std::string& time);
    void cancelAll();

    // Category list: the server's when newer, else the stored copy, else the preset one.
    void wallpaperCatalogListData();
    // Recommended words: the server's when newer, else the stored copy, else the server once more.
    void wallpaperSearchRecommmondWordListData();

    void wallpaperSearchWord(const std::string& word);

    // List snapshots, one file per key under Documents/imageListData.
    void wallpaperWriteListData(const kit::Value& snapshot, const std::string& key);
    // A stored snapshot that is no dictionary is set aside and counts as none.
    std::optional<kit::Value> wallpaperReadListDataForKey(const std::string& key);
    // Sets aside the stored snapshot of key, which its list cannot use.
    void wallpaperSetAsideListDataForKey(const std::string& key);
    // Drops the saved scroll positions; after a version change also the update times, the counts
    // and every snapshot.
    void wallpaperClearListData();

    // The client query tail ("v=...&r=...") that every request ends with; built afresh each call.
    std::string gethrvShort() const { return tail_.text(); }
    // The Documents folder followed by "/".
    std::string myAppDocumentDir() const { return appDocumentDir_; }

    // Picture description, from the shared cache or the server; neighbours' detail ids go along.
    void wallpaperGetPicInfo(const std::string& picId, const std::string& detid, const std::string& detid1);
    // Drops the pending description request: neither its answer nor its error comes. Its callbacks
    // carry no picture id, so a caller that moves to another picture cancels the old one's.
    void wallpaperCancelPicInfo();
    void savePhotoDetaiInfo();
    void clearPhotoDetaiInfo();
    // The cache is shared by every model of the process and outlives them; tests start it afresh.
    static void forgetPhotoDetaiInfoForTesting();

    void wallpaperDownloadWelcomePicture();
    // Offers the newest version when the server names one; "更新" opens its address.
    void wallpaperCheckVersion();
    void clickedButtonAtIndex(kit::AlertView& alertView, int buttonIndex) override;
    void saveToken(std::string_view deviceToken);
    // The feedback form's text and contact to the ping server as one GET, each escaped as a query
    // value of its own, before tail (the usage reporter's). False when a text cannot be escaped:
    // nothing is sent. Answers WallpaperModelSendFeedbackComplete or WallpaperModelSendFeedbackError.
    bool wallpaperSendFeedback(const std::string& reason, const std::string& contact,
                               const std::string& tail);

  private:
    using JsonSuccess = std::function<void(const std::optional<kit::Value>& answer)>;
    using Failure = std::function<void(int code)>;

    std::shared_ptr<kit::Operation> startJson(const std::string& address, double timeout, JsonSuccess success,
                                              Failure failure, kit::OperationQueue* queue = nullptr);
    // Runs f with the delegate when one is set.
    void tell(const std::function<void(WallpaperModelDelegrate&)>& f) const;

    // The first step of the category-list and recommended-word chains: a change time newer than the
    // one stored under storedKey fetches from the server, anything else (a failure too) reads the
    // stored copy.
    void askChangeTime(std::string_view path, std::string_view storedKey,
                       void (WallpaperModel::*fromServer)(const std::string&),
                       void (WallpaperModel::*readStored)());
    void wallpaperCatalogListDataFromServer(const std::string& time);
    void readCatalogDataCached();
    void readPresetCatalogData();
    void wallpaperSearchRecommmondWordListDataFromServer(const std::string& time);
    void readSearchRecommmondWordListData();
    void readPhotoDetaiInfoCached();
    void downloadWelcomePicture(const kit::Value& answer);

    // The first model of an installation records its channel.
    ClientQueryTail tail_ = ClientQueryTail::ofThisInstallation();
    std::string appDocumentDir_;
    std::shared_ptr<kit::OperationQueue> picInfoOperationQueue_;
    std::uint64_t picInfoGeneration_ = 0;
    // The kept requests run on to their end by themselves; the model only needs to reach them to cancel.
    std::weak_ptr<kit::Operation> nextPageOperation_;
    std::weak_ptr<kit::Operation> pagedataOperation_;
    std::string appurl_;
    mutable std::mutex mutex_;
    std::weak_ptr<WallpaperModelDelegrate> delegrate_;
};

}  // namespace talvex
