#pragma once

#include "ImageListView_time/ImageListContents.h"

#include <optional>

namespace talvex {

// What the wallpaper list's session tells its screen to show, on the main thread, as its requests
// answer. Every callback is optional.
class ImageListSessionDelegate {
  public:
    virtual ~ImageListSessionDelegate() = default;

    // The update check found nothing new: a pull-down that asked says so; the list shown stays
    // (keepsList), or the stored one or the first page comes next.
    virtual void ImageListSessionFoundNoUpdate(bool /*pulledDown*/, bool /*keepsList*/) {}
    // The update check found something new: the first page comes next.
    virtual void ImageListSessionFoundUpdate() {}
    // The update check or the first page failed: the stored list comes next, or the error.
    virtual void ImageListSessionCheckFailed() {}
    // Nothing to show: the error panel with its retry.
    virtual void ImageListSessionShowsError() {}
    // A first page arrived; it is read off the main thread and shown (or counted as without pictures).
    virtual void ImageListSessionReceivedFirstPage() {}
    // A first page without a count, or a search without results.
    virtual void ImageListSessionShowsNoResult() {}
    // A first page is in the contents: its banner when it brought one, and how many pictures are new
    // when the check found a change.
    virtual void ImageListSessionShowsFirstPage(const std::optional<ImageListContents::Banner>& /*banner*/,
                                                std::optional<int> /*newPictures*/) {}
    // A further page is in the contents, then (once the end is decided) it goes to an open browser.
    virtual void ImageListSessionShowsNextPage() {}
    virtual void ImageListSessionDeliveredNextPage() {}
    virtual void ImageListSessionNextPageFailed() {}
    // A search answered: the grid was cleared, then the results are in the contents.
    virtual void ImageListSessionReceivedSearchResult() {}
    virtual void ImageListSessionShowsSearchResult() {}
    // The stored list is in the contents, with the scroll position stored for it.
    virtual void ImageListSessionShowsRestoredList(std::optional<float> /*storedPosition*/) {}
    // The list has ended: its end shows under the last row; or it goes on, with its load-more.
    virtual void ImageListSessionShowsEnd() {}
    virtual void ImageListSessionHidesEnd() {}
    // A further page did not end the list: the load-more takes the next one.
    virtual void ImageListSessionGoesOn() {}
    // An update check, its first page or a search has ended, however it ended.
    virtual void ImageListSessionCycleEnded() {}

    // The grid's vertical offset, which a snapshot keeps.
    virtual std::optional<float> gridOffsetForImageListSession() { return std::nullopt; }
};

}  // namespace talvex
