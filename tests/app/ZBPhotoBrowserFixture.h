/*
 * Supplies what the photo browser tests share: a list of photos that serves as data source and
 * delegate, a recorder of photo notifications, and an environment that opens a browser and answers
 * its picture requests. Callbacks and notifications are turned into short text lines, so a test
 * can compare whole sequences. A test usually calls open, then answerPhoto for the requests it
 * wants fulfilled, and reads the state back through the helpers for tags, held photos and pages.
 * Everything works on the same list and browser members, which a test may also replace.
 */
#pragma once

#include "ZBPhotoBrowser/ZBPhoto.h"
#include "ZBPhotoBrowser/ZBPhotoBrowser.h"
#include "ZBPhotoBrowser/ZBZoomingScrollView.h"

#include "kit/base/Format.h"
#include "kit/graphics/Image.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/testing/Recorder.h"
#include "kit/testing/ScreenEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace talvex::test {

// Photos as the browser's data source, with both bar heights 0.
template <class Photo>
class PhotoSource : public ZBPhotoBrowserDataSource {
  public:
    unsigned numberOfPhotosInPhotoBrowser(ZBPhotoBrowser&) override { return unsigned(photos.size()); }
    std::shared_ptr<ZBPhotoProtocol> photoAtIndex(ZBPhotoBrowser&, unsigned index) override {
        // An index past the end gives null instead of reading outside the vector, which matters
        // when a test shrinks the list below the browser's index.
        return index < photos.size() ? photos[index] : nullptr;
    }
    std::optional<float> heightForNavigationBarInInterfaceOrientation(kit::InterfaceOrientation) override {
        // Zero is a real answer here, different from an empty optional, which would give no height
        // at all.
        return 0.0f;
    }
    std::optional<float> heightForToolBarInInterfaceOrientation(kit::InterfaceOrientation) override {
        return 0.0f;
    }

    std::vector<std::shared_ptr<Photo>> photos;
};

// A list of photos as the browser's data source and delegate; the delegate's callbacks become lines.
class PhotoList : public PhotoSource<ZBPhoto>, public ZBPhotoBrowserDelegate, public kit::testing::Recorder {
  public:
    void didChangedToPageAtIndex(ZBPhotoBrowser&, unsigned index) override {
        record(kit::format("page %u", index));
    }
    void photoBrowserNextPagePictureData() override { record("next page"); }
    std::optional<bool> supportReload() override { return reload; }

    // Left empty, the delegate gives no answer about reloading; a test sets it to false to refuse.
    std::optional<bool> reload;
};

// Notifications of the photos, as lines "<name> <index>" (index in the list, or "?").
class PhotoNotes : public kit::testing::Recorder, public std::enable_shared_from_this<PhotoNotes> {
  public:
    explicit PhotoNotes(const PhotoList& list) : list_(list) {}
    // Kept apart from the constructor because shared_from_this throws until a shared_ptr owns the
    // object. Make it with make_shared, then call this.
    void listen() {
        for (const char* name : {kZBPhotoImageDidStartLoad, kZBPhotoImageDidFinishLoad,
                                 kZBPhotoImageDidFailLoadWithError, kZBPhotoImageDidStartReload}) {
            kit::NotificationCenter::defaultCenter().addObserver(
                shared_from_this(), [this](const kit::Notification& n) { note(n); }, name);
        }
    }

  private:
    void note(const kit::Notification& n) {
        auto photo = photoOfNotification(n);
        std::string index = "?";
        for (std::size_t i = 0; i < list_.photos.size(); ++i) {
            // Photos are matched by identity, not by address, since makePhotos can put several
            // photos with the same address in one list.
            if (list_.photos[i].get() == photo.get()) index = std::to_string(i);
        }
        // Cuts off the common prefix, so a finished load of the photo at 4 becomes "DidFinishLoad
        // 4". A name shorter than the prefix would make substr throw.
        std::string name = n.name.substr(std::string("NFZBPhotoImage").size());
        record(name + " " + index);
    }
    // Only a reference, so the list has to outlive this object.
    const PhotoList& list_;
};

inline std::string pictureBytes(int width, int height, std::uint32_t colour = 0xff336699u) {
    // The cast makes the multiplication run in size_t instead of int.
    auto image = kit::Image::fromPixels(width, height, kit::Pixels(std::size_t(width) * height, colour));
    return *image->pngData();
}

inline std::string photoAddress(std::size_t index) {
    return "http://pictures.test/" + std::to_string(index) + ".png";
}

class PhotoBrowserEnvironment : public kit::testing::ScreenEnvironment {
  protected:
    // Adds to the list without clearing it, and the addresses start at 0 again: after two calls
    // with 20, the photo at 20 has the address of photo 0.
    void makePhotos(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            list->photos.push_back(ZBPhoto::photoWithURL(photoAddress(i)));
    }
    // A browser of count photos shown at index, as the window's root.
    void open(std::size_t count, unsigned index) {
        makePhotos(count);
        browser = kit::make<ZBPhotoBrowser>(list, list);
        browser->view();
        browser->setInitialPageIndex(index);
        show(browser);
    }
    // Answers the oldest waiting request for the photo at index with a picture.
    void answerPhoto(std::size_t index, int width = 640, int height = 1136) {
        auto addresses = requestedAddresses();
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            // The position i counts requests, not photos. A photo released and asked for again has
            // two entries with the same address, and the mark on the first sends the next answer
            // to the second. Requests answered through other helpers are not marked here.
            if (addresses[i] == photoAddress(index) && !answered_[i]) {
                answered_[i] = true;
                answer(i, pictureBytes(width, height), 200, "image/png");
                return;
            }
        }
        // Reached when the photo was not requested or its requests have all been answered here, so
        // a wrong expectation shows up as a failure.
        ADD_FAILURE() << "no request for photo " << index;
    }
    // Indices of the photos requested so far, in order.
    std::vector<std::string> requestedPhotos() const {
        std::vector<std::string> out;
        for (const auto& address : requestedAddresses()) {
            auto name = address.substr(address.rfind('/') + 1);
            out.push_back(name.substr(0, name.find('.')));
        }
        return out;
    }
    // The tags of the visible pages, in order.
    std::vector<int> visibleTags() const {
        std::vector<int> tags;
        for (const auto& page : browser->visiblePages()) tags.push_back(page->tag());
        // Sorted so that a comparison does not depend on the order in which the browser keeps its
        // pages.
        std::sort(tags.begin(), tags.end());
        return tags;
    }
    // The indices whose photos the browser holds.
    std::vector<unsigned> heldPhotos() const {
        std::vector<unsigned> held;
        for (std::size_t i = 0; i < browser->photos().size(); ++i) {
            // The browser's vector has empty slots for photos it does not hold, so the position of
            // a filled slot is the photo's index.
            if (browser->photos()[i]) held.push_back(unsigned(i));
        }
        return held;
    }
    std::shared_ptr<ZBZoomingScrollView> page(unsigned index) const {
        for (const auto& p : browser->visiblePages()) {
            // A page carries its index plus the offset as its tag, so the page of photo 5 is found
            // under 1005.
            if (p->tag() == int(index) + ZBPhotoBrowser::PageTagOffset) return p;
        }
        return nullptr;
    }

    std::shared_ptr<PhotoList> list = std::make_shared<PhotoList>();
    std::shared_ptr<ZBPhotoBrowser> browser;
    std::map<std::size_t, bool> answered_;
};

}  // namespace talvex::test
