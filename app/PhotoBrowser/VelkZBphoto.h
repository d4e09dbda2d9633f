#pragma once

#include "ZBPhotoBrowser/ZBPhoto.h"

#include <memory>
#include <string>

namespace talvex {

class DemoPhotoLoadingView;

// One wallpaper of the full-screen browser: its id, its full-size address and where the list shows
// it. Its picture comes through the shared image loader (so a picture loaded before is answered from
// its caches), and its one loading view shows the placeholder and spinner, or the error picture.
// Safe to make on a background queue; the loading view is made on first use, on the main thread.
class VelkZBphoto : public ZBPhoto {
  public:
    // The full-size address, also the picture's key in the image loader's cache: the download prefix,
    // the id escaped as a query value, "&" and the client query tail.
    explicit VelkZBphoto(std::string pID);

    const std::string& pID() const { return pID_; }
    void setPID(std::string pID) { pID_ = std::move(pID); }
    const std::string& root_site() const { return root_site_; }
    void setRoot_site(std::string site) { root_site_ = std::move(site); }
    bool isHeader() const { return isHeader_; }
    void setIsHeader(bool isHeader) { isHeader_ = isHeader; }
    int photoSection() const { return photoSection_; }
    void setPhotoSection(int section) { photoSection_ = section; }
    int photoRow() const { return photoRow_; }
    void setPhotoRow(int row) { photoRow_ = row; }

    // The one loading view this photo keeps.
    std::shared_ptr<kit::View> photoLoadingView() override;

  protected:
    void loadImageFromURLAsync(const std::string& url, LoadId load) override;

  private:
    std::string pID_;
    std::string root_site_;
    bool isHeader_ = false;
    int photoSection_ = -1;
    int photoRow_ = -1;
    std::shared_ptr<DemoPhotoLoadingView> loadingView_;
};

}  // namespace talvex
