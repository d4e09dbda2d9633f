#include "ImageListViewController.h"

#include "kit/base/Format.h"
#include "kit/base/Gb18030.h"
#include "kit/storage/UserDefaults.h"
#include "kit/ui/Device.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace talvex {
namespace {

constexpr const char* kPositionsKey = "imagelistPositionByCate";

}  // namespace

void ImageListViewController::setSearchWord(const std::string& word, const std::string& searchId) {
    listType_ = 0;
    cate_name_ = word;
    cate_id_ = searchId;
    if (titleLabel_) showTitle();
}

void ImageListViewController::viewDidLoad() {
    view()->setBackgroundColor(kit::Color::white());
    float top = kit::Device::currentDevice().systemVersionNumber() >= 7.0f ? 28.5f : 0;
    titleLabel_ = std::make_shared<kit::Label>(kit::Rect{0, top, view()->frame().width(), 43.5f});
    titleLabel_->setFont(kit::Font::boldSystemFontOfSize(20));
    titleLabel_->setTextAlignment(kit::TextAlignment::Center);
    titleLabel_->setAutoresizingMask(kit::AutoresizingFlexibleWidth);
    view()->addSubview(titleLabel_);
    showTitle();
}

void ImageListViewController::initNewCateShow() {
    gridOffset_ = 0;
    view();  // the list shows what it restarted for, loaded or not
    showTitle();
}

void ImageListViewController::ThisCateSaveScrollPosition() {
    if (listType_ == 0) return;
    auto& defaults = kit::UserDefaults::standard();
    kit::Value positions = defaults.objectForKey(kPositionsKey);
    if (!positions.is_object()) positions = kit::Value::object();
    positions[cate_id_] = kit::format("%f", double(gridOffset_));
    defaults.setObject(positions, kPositionsKey);
}

std::string ImageListViewController::topTitle() const {
    // A category's name may arrive escaped; a search word is shown as typed, and a name that does not
    // decode as received.
    if (listType_ == 0) return cate_name_;
    return kit::Gb18030::unescape(cate_name_).value_or(cate_name_);
}

void ImageListViewController::showTitle() {
    titleLabel_->setText(topTitle());
}

}  // namespace talvex
