#pragma once

#include "ImageListView_time/ImageListContents.h"
#include "ImageListView_time/ImageListSessionDelegate.h"
#include "ListChoice.h"
#include "WallpaperModel/WallpaperModelDelegrate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace talvex {

class WallpaperModel;

// The wallpaper list without its views: which list it shows, its contents, the requests that fill
// them (one update check, search or page request at a time), the page counter and the end of the
// list, the snapshot, scroll positions and picture counts it keeps. Each restart gets its own model,
// so answers for content the list no longer shows never reach it. It tells its delegate, the screen,
// what to show. Main thread only.
//
// A daily or category list: restart, start (update check; a change brings the first page, no change
// the list shown or stored), showNextPage for each further page until the list ends. A search list:
// restart, start (the search), and the list ends with its results.
class ImageListSession : public std::enable_shared_from_this<ImageListSession>,
                         public WallpaperModelDelegrate {
  public:
    // The scroll position of a category list at its top, under its banner.
    static constexpr float CategoryTop = -255;

    void init();

    std::shared_ptr<ImageListSessionDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ImageListSessionDelegate> delegate) { delegate_ = std::move(delegate); }

    // The list to show; restart then drops everything of the one shown before.
    void setChoice(const ListChoice& choice);
    ListKind kind() const { return kind_; }
    const std::string& id() const { return id_; }
    const std::string& name() const { return name_; }
    // The title of the list: a category's name decoded (as received when it does not decode), a word as
    // typed.
    std::string title() const;

    // Nothing of the content shown so far reaches the new one: its model, its delayed calls, its
    // waiting request, its banner, its update time; a daily or category list's grid goes too.
    void restart();
    // The first request of the list: the search, or the update check.
    void start();
    // The pull-down: the position kept at the top, the report, a new update check; false (nothing
    // asked) for a search list or while a request runs.
    bool refresh();
    // A new update check of a daily or category list, unless a request runs.
    void askForUpdate();
    // The error panel's retry: the search or the update check again, unless a request runs.
    void retry();
    // The next page, unless the list has ended or a request runs; whether it was asked.
    bool showNextPage();

    // Keeps the grid position of a daily or category list under its id.
    void savePosition(float offset);
    // Stores the list shown (not a search) with the grid's offset.
    void save();
    // Shows a stored list of the id; false (and nothing changed but the stored list set aside) when it
    // cannot stand for a daily or category list.
    bool restore(const kit::Value& snapshot);
    // The stored count of a category; NoStoredCount when none is stored.
    static constexpr int NoStoredCount = -100;
    static int getPicCountByCateID(const std::string& cateId);

    const ImageListContents& contents() const { return contents_; }
    // Counts the times the photos were replaced rather than grown, so that objects made of them can tell.
    std::uint64_t photoSet() const { return photoSet_; }
    const std::shared_ptr<WallpaperModel>& model() const { return model_; }
    int pageIndex() const { return pageIndex_; }
    bool endPage() const { return ended_; }
    const std::string& updateTime() const { return updateTime_; }
    bool isPullDownUpdate() const { return pulledDown_; }
    int allWallpaperCount() const { return allWallpaperCount_; }
    bool isRequestRunning() const { return request_ != Request::None; }
    bool isNextPageRunning() const { return request_ == Request::NextPage; }

    void WallpaperModelUpdateWallpaperNeeded(const std::string& time) override;
    void WallpaperModelUpdateWallpaperNoneed(const std::optional<std::string>& time) override;
    void WallpaperModelUpdateWallpaperListError() override;
    void WallpaperModelUpdateWallpaperListComplete(const kit::Value& answer,
                                                   const std::string& time) override;
    void WallpaperModelGetWallpaperListComplete(const kit::Value& answer) override;
    void WallpaperModelGetWallpaperListError() override;
    void WallpaperModelGetSearchWordComplete(const kit::Value& answer) override;
    void WallpaperModelGetSearchWordError() override;

  private:
    enum class Request { None, Cycle, NextPage };

    void makeModel();
    void search();
    void endCycle();
    void installFirstPage(ImageListContents page, std::optional<ListKind> kind, PageEnd end, int newPictures);
    // The one place a page decides the list's end: a first page's end is reported unless the page
    // failed, a further page's always; a further page that goes on counts the page, and ends the list
    // at ImageListContents::kMaxPages.
    void decideEnd(PageEnd end, bool nextPage);
    // Ends the list (reported or not); its end shows once the grid has taken the last page.
    void endList(bool report);
    void showEnd();
    void hideEnd();
    void saveCount();
    std::optional<float> storedPosition() const;
    // Shows the stored list of the id; false when there is none it can stand for.
    bool restoreStored();
    void replaceContents(ImageListContents contents, ListKind kind);

    std::weak_ptr<ImageListSessionDelegate> delegate_;
    std::shared_ptr<WallpaperModel> model_;
    ListKind kind_ = ListKind::Search;
    std::string id_;
    std::string name_;
    // What the list shows; a first page is read off the main thread and taken in one step.
    ImageListContents contents_;
    int pageIndex_ = 0;
    bool ended_ = false;
    std::string updateTime_;
    // The running check found a change; a pull-down asked for the running check.
    bool changesFound_ = false;
    bool pulledDown_ = false;
    int allWallpaperCount_ = 0;
    // Counts restarts: a first page read for earlier content is only stored, never shown.
    std::uint64_t content_ = 0;
    Request request_ = Request::None;
    std::uint64_t photoSet_ = 0;
};

}  // namespace talvex
