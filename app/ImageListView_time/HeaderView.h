#pragma once

#include "kit/ui/CollectionReusableView.h"

#include <memory>
#include <string>

namespace kit {
class GestureRecognizer;
class ImageView;
}  // namespace kit

namespace talvex {

class HeaderViewDelegate;

// The 255-point header of a day of the daily list: the day's picture, its text picture over the lower
// 100 points, and a tap that reports the day. Frames are those of its creation; it lays nothing out.
class HeaderView : public kit::CollectionReusableView {
  public:
    explicit HeaderView(kit::Rect frame) : kit::CollectionReusableView(frame) {}
    void init() override;
    std::string className() const override { return "HeaderView"; }

    // The day's picture address ("pic_url"), used unchanged.
    void setSmallImage(const std::string& address);
    // The day's text-picture address ("layer_url"); the client query tail is added. Empty: no text
    // picture.
    void setSmallImageTxt(const std::string& address);
    void singleTap(kit::GestureRecognizer& recognizer);

    std::shared_ptr<HeaderViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<HeaderViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::string& pID() const { return pID_; }
    void setPID(std::string pID) { pID_ = std::move(pID); }
    int sectionNum() const { return sectionNum_; }
    void setSectionNum(int section) { sectionNum_ = section; }
    const std::shared_ptr<kit::ImageView>& myImageView() const { return myImageView_; }
    void setMyImageView(std::shared_ptr<kit::ImageView> view) { myImageView_ = std::move(view); }
    const std::shared_ptr<kit::ImageView>& myImageTxtView() const { return myImageTxtView_; }

  private:
    std::shared_ptr<kit::ImageView> myImageView_;
    std::shared_ptr<kit::ImageView> myImageTxtView_;
    std::weak_ptr<HeaderViewDelegate> delegate_;
    std::string pID_;
    int sectionNum_ = 0;
};

}  // namespace talvex
