#include "ImageListView_time/CollectionViewCell.h"
#include "ImageListView_time/FooterView.h"
#include "ImageListView_time/HeaderView.h"
#include "ImageListView_time/HeaderViewDelegate.h"
#include "ImageListView_time/LastpageViewController.h"
#include "ListViewsFixture.h"

#include "kit/testing/Recorder.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <gtest/gtest.h>

namespace talvex::test {
namespace {

class Taps : public HeaderViewDelegate, public kit::testing::Recorder {
  public:
    void headViewOnClicked(int section, const std::string& pID) override {
        record(std::to_string(section) + " " + pID);
    }
};

class GridViewsTest : public ListViewsFixture {
  protected:
    std::shared_ptr<HeaderView> makeHeader() {
        auto header = kit::make<HeaderView>(kit::Rect{0, 64, 320, 255});
        window->addSubview(header);
        drain();
        return header;
    }
};

TEST_F(GridViewsTest, ACellShowsItsThumbnailWithTheQueryTailOrThePlaceholder) {
    auto cell = kit::make<CollectionViewCell>(kit::Rect{0, 0, 106, 162});
    EXPECT_EQ(cell->image()->frame(), (kit::Rect{0, 0, 106, 162}));
    EXPECT_EQ(cell->image()->contentMode(), kit::ContentMode::ScaleAspectFit);
    EXPECT_EQ(cell->image()->superview(), cell->contentView());
    EXPECT_TRUE(isPicture(cell->image()->image(), "dorvin_placeholder"));
    EXPECT_EQ(cell->selectedBackgroundView()->backgroundColor(), (kit::Color{0.109f, 0.419f, 0.0f, 1.0f}));
    EXPECT_TRUE(cell->label()->isHidden());

    const std::string first = "http://img.test/a/1.jpg";
    cell->setSmallImage(first);
    EXPECT_TRUE(isPicture(cell->image()->image(), "dorvin_placeholder"));
    drain();
    ASSERT_TRUE(requested(first + "?" + hrv()));
    answerPicture(first + "?" + hrv());
    ASSERT_TRUE(cell->image()->image());
    EXPECT_EQ(cell->image()->image()->pixelWidth(), 4);

    // Refilled for another item: the placeholder at once; a failed load leaves it.
    const std::string second = "http://img.test/a/2.jpg";
    cell->setSmallImage(second);
    EXPECT_TRUE(isPicture(cell->image()->image(), "dorvin_placeholder"));
    drain();
    failPicture(second + "?" + hrv());
    EXPECT_TRUE(isPicture(cell->image()->image(), "dorvin_placeholder"));

    cell->image()->setFrame({5, 5, 10, 10});
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->image()->frame(), (kit::Rect{0, 0, 106, 162}));
}

TEST_F(GridViewsTest, ADayHeaderHoldsItsPictureTextPictureAndTapAreaAtFixedFrames) {
    auto header = makeHeader();
    EXPECT_EQ(header->backgroundColor(), kit::Color::fromWhite(0.9294f));
    const auto& views = header->subviews();
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[0], header->myImageView());
    EXPECT_EQ(views[1], header->myImageTxtView());
    EXPECT_EQ(header->myImageView()->frame(), (kit::Rect{0, 0, 320, 255}));
    EXPECT_EQ(header->myImageTxtView()->frame(), (kit::Rect{0, 155, 320, 100}));
    EXPECT_EQ(views[2]->frame(), (kit::Rect{0, 0, 320, 255}));
    EXPECT_EQ(views[2]->gestureRecognizers().size(), 1u);
    EXPECT_FALSE(header->myImageTxtView()->isUserInteractionEnabled());
    EXPECT_TRUE(isPicture(header->myImageView()->image(), "banner_placeholder"));
    EXPECT_FALSE(header->myImageTxtView()->image());

    header->setFrame({0, 64, 320, 100});
    drain();
    EXPECT_EQ(header->myImageTxtView()->frame(), (kit::Rect{0, 155, 320, 100}));
}

TEST_F(GridViewsTest, DayPicturesLoadFromTheirAddressesAndFallBack) {
    auto header = makeHeader();
    const std::string day = "http://img.test/day/1.jpg";
    const std::string text = "http://img.test/layer.php?id=9";

    // The day picture's address is used unchanged; the text picture's gets "&" and the tail.
    header->setSmallImage(day);
    header->setSmallImageTxt(text);
    drain();
    EXPECT_FALSE(header->myImageTxtView()->isHidden());
    answerPicture(day);
    answerPicture(text + "&" + hrv(), 8, 2);
    EXPECT_EQ(header->myImageView()->image()->pixelWidth(), 4);
    EXPECT_EQ(header->myImageTxtView()->image()->pixelWidth(), 8);

    // Refilled: placeholder and an empty text picture at once; failures leave the error picture and none.
    const std::string day2 = "http://img.test/day/2.jpg";
    const std::string text2 = "http://img.test/layer.php?id=10";
    header->setSmallImage(day2);
    header->setSmallImageTxt(text2);
    EXPECT_TRUE(isPicture(header->myImageView()->image(), "banner_placeholder"));
    EXPECT_FALSE(header->myImageTxtView()->image());
    drain();
    failPicture(day2);
    failPicture(text2 + "&" + hrv());
    EXPECT_TRUE(isPicture(header->myImageView()->image(), "dorvin_error_placeholder"));
    EXPECT_FALSE(header->myImageTxtView()->image());

    // A day without a text picture hides it and asks for nothing.
    const std::size_t before = transport->count();
    header->setSmallImageTxt("");
    drain();
    EXPECT_TRUE(header->myImageTxtView()->isHidden());
    EXPECT_EQ(transport->count(), before);
}

TEST_F(GridViewsTest, AOneFingerTapOnADayReportsItsLatestSectionAndPicture) {
    auto header = makeHeader();
    auto taps = std::make_shared<Taps>();
    header->setSectionNum(2);
    header->setPID("881");

    finger.tapAt({160, 150});  // no delegate yet
    header->setDelegate(taps);
    finger.tapAt({160, 150}, 2);
    EXPECT_TRUE(taps->events.empty());
    finger.tapAt({160, 300});  // the text picture's area takes no touches of its own
    // Refilled while reused: the tap reports what was set last.
    header->setSectionNum(5);
    header->setPID("902");
    finger.tapAt({160, 100});
    EXPECT_EQ(taps->events, (std::vector<std::string>{"2 881", "5 902"}));
}

TEST_F(GridViewsTest, TheFooterKindIsAPurpleViewWithALabel) {
    auto footer = kit::make<FooterView>(kit::Rect{0, 0, 320, 40});
    EXPECT_EQ(footer->backgroundColor(), kit::Color::purple());
    ASSERT_TRUE(footer->label());
    EXPECT_EQ(footer->label()->superview(), footer);
    EXPECT_EQ(footer->label()->textColor(), kit::Color::white());
}

TEST_F(GridViewsTest, TheEndViewTakesThePicturesSizeWithThePictureTenPointsDown) {
    auto end = kit::make<LastpageViewController>();
    auto picture = kit::Image::named("lastPage");
    ASSERT_TRUE(picture);
    EXPECT_EQ(end->view()->frame(), (kit::Rect{0, 0, picture->size().width, picture->size().height}));
    EXPECT_EQ(end->imageView()->frame(), (kit::Rect{(320 - picture->size().width) / 2, 10,
                                                    picture->size().width, picture->size().height}));
    EXPECT_EQ(end->imageView()->image(), picture);
    EXPECT_FALSE(end->view()->clipsToBounds());
}

}  // namespace
}  // namespace talvex::test
