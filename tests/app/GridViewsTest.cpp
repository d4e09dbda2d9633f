#include "ImageListView_time/CollectionViewCell.h"
#include "ImageListView_time/FooterView.h"
#include "ImageListView_time/HeaderView.h"
#include "ImageListView_time/HeaderViewDelegate.h"
#include "ImageListView_time/LastpageViewController.h"
#include "ListViewsFixture.h"

#include "kit/render/DisplayList.h"
#include "kit/render/DisplayListRecorder.h"
#include "kit/testing/Recorder.h"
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

    // What a person sees of view drawn alone (its top-left corner at the origin, its bounds as clip), or
    // of the whole screen: the pictures back to front where they show, and the texts with their colours.
    using Pictures = std::vector<std::pair<std::shared_ptr<const kit::Image>, kit::Rect>>;
    static Pictures pictures(const kit::DisplayList& frame) {
        Pictures shown;
        for (const auto& [image, rect] : frame.shownImages()) shown.emplace_back(image, rect);
        return shown;
    }
    static Pictures picturesOf(const kit::View& view) {
        return pictures(kit::DisplayListRecorder::recordView(view));
    }
    static Pictures picturesOnScreen() { return pictures(kit::DisplayListRecorder::recordScreen()); }
    static std::vector<std::pair<std::string, kit::Color>> textsOf(const kit::View& view) {
        const kit::DisplayList frame = kit::DisplayListRecorder::recordView(view);
        std::vector<std::pair<std::string, kit::Color>> texts;
        for (const auto& shown : frame.shownTexts())
            for (const auto& item : frame.items())
                if (item.kind == kit::DisplayItem::Kind::Text && item.text == shown.text)
                    texts.emplace_back(item.text, item.style.color);
        return texts;
    }
    // Whether the frame paints rect whole with color.
    static bool paints(const kit::DisplayList& frame, const kit::Rect& rect, kit::Color color) {
        for (const auto& item : frame.items())
            if (item.kind == kit::DisplayItem::Kind::Fill && item.rect == rect && item.color == color)
                return true;
        return false;
    }
    static std::shared_ptr<const kit::Image> named(const std::string& name) {
        return kit::Image::named(name);
    }
};

// A 4 x 6 answered picture fitted in a 106 x 162 cell keeping its shape: 106 x 159, centred.
constexpr kit::Rect kFittedThumbnail{0, 1.5f, 106, 159};

TEST_F(GridViewsTest, ACellShowsItsThumbnailFittedWithTheQueryTailOrThePlaceholder) {
    auto cell = kit::make<CollectionViewCell>(kit::Rect{0, 0, 106, 162});
    const kit::Rect whole{0, 0, 106, 162};
    auto shown = picturesOf(*cell);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, named("dorvin_placeholder"));
    const kit::Rect shown0 = shown[0].second;
    EXPECT_EQ(kit::unite(shown0, whole), whole);
    EXPECT_TRUE(textsOf(*cell).empty());

    const std::string first = "http://img.test/a/1.jpg";
    cell->setSmallImage(first);
    EXPECT_EQ(picturesOf(*cell), (Pictures{{named("dorvin_placeholder"), shown0}}));
    drain();
    ASSERT_TRUE(requested(first + "?" + hrv()));
    answerPicture(first + "?" + hrv());
    shown = picturesOf(*cell);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_TRUE(shown[0].first);
    EXPECT_EQ(shown[0].first->pixelWidth(), 4);
    EXPECT_EQ(shown[0].second, kFittedThumbnail);

    // Refilled for another item: the placeholder at once; a failed load leaves it.
    const std::string second = "http://img.test/a/2.jpg";
    cell->setSmallImage(second);
    EXPECT_EQ(picturesOf(*cell).at(0).first, named("dorvin_placeholder"));
    drain();
    failPicture(second + "?" + hrv());
    EXPECT_EQ(picturesOf(*cell).at(0).first, named("dorvin_placeholder"));

    // The thumbnail keeps its place and size whatever size the grid gives the cell.
    cell->setFrame({0, 0, 200, 300});
    cell->layoutIfNeeded();
    EXPECT_EQ(picturesOf(*cell), (Pictures{{named("dorvin_placeholder"), shown0}}));
}

TEST_F(GridViewsTest, ASelectedOrHighlightedCellShowsGreenBehindItsThumbnail) {
    const kit::Color green{0.109f, 0.419f, 0.0f, 1.0f};
    const kit::Rect whole{0, 0, 106, 162};
    auto cell = kit::make<CollectionViewCell>(whole);
    EXPECT_FALSE(paints(kit::DisplayListRecorder::recordView(*cell), whole, green));
    cell->setSelected(true);
    EXPECT_TRUE(paints(kit::DisplayListRecorder::recordView(*cell), whole, green));
    EXPECT_EQ(picturesOf(*cell).at(0).first, named("dorvin_placeholder"));
    cell->setSelected(false);
    cell->setHighlighted(true);
    EXPECT_TRUE(paints(kit::DisplayListRecorder::recordView(*cell), whole, green));
}

TEST_F(GridViewsTest, ADayShowsItsPictureOnGreyWithTheTextPictureOverItsLowerPart) {
    auto header = makeHeader();
    const kit::DisplayList frame = kit::DisplayListRecorder::recordView(*header);
    EXPECT_TRUE(paints(frame, {0, 0, 320, 255}, kit::Color::fromWhite(0.9294f)));
    EXPECT_EQ(pictures(frame), (Pictures{{named("banner_placeholder"), {0, 0, 320, 255}}}));

    header->setSmallImage("http://img.test/day/1.jpg");
    header->setSmallImageTxt("http://img.test/layer.php?id=9");
    drain();
    answerPicture("http://img.test/day/1.jpg");
    answerPicture("http://img.test/layer.php?id=9&" + hrv(), 8, 2);
    auto shown = picturesOf(*header);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first->pixelWidth(), 4);
    EXPECT_EQ(shown[0].second, (kit::Rect{0, 0, 320, 255}));
    EXPECT_EQ(shown[1].first->pixelWidth(), 8);
    EXPECT_EQ(shown[1].second, (kit::Rect{0, 155, 320, 100}));

    // A shorter header does not move the text picture: on screen it stays 155 points below the top.
    header->setFrame({0, 64, 320, 100});
    drain();
    shown = picturesOnScreen();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().first->pixelWidth(), 8);
    EXPECT_EQ(shown.back().second, (kit::Rect{0, 64 + 155, 320, 100}));
}

TEST_F(GridViewsTest, DayPicturesLoadFromTheirAddressesAndFallBack) {
    auto header = makeHeader();
    const kit::Rect whole{0, 0, 320, 255};
    const kit::Rect lower{0, 155, 320, 100};
    // Which pictures the day shows, by their widths (0: a picture by name, compared apart).
    auto widths = [&] {
        std::vector<int> shown;
        for (const auto& [image, rect] : picturesOf(*header)) shown.push_back(image->pixelWidth());
        return shown;
    };

    // The day picture's address is used unchanged; the text picture's gets "&" and the tail.
    const std::string day = "http://img.test/day/1.jpg";
    const std::string text = "http://img.test/layer.php?id=9";
    header->setSmallImage(day);
    header->setSmallImageTxt(text);
    drain();
    answerPicture(day);
    answerPicture(text + "&" + hrv(), 8, 2);
    EXPECT_EQ(widths(), (std::vector<int>{4, 8}));

    // A day without a text picture shows none and asks for nothing.
    const std::size_t before = transport->count();
    header->setSmallImageTxt("");
    drain();
    EXPECT_EQ(widths(), (std::vector<int>{4}));
    EXPECT_EQ(transport->count(), before);

    // Refilled: the placeholder alone at once; a failed day picture leaves the error picture, under the
    // text picture that did come.
    const std::string day2 = "http://img.test/day/2.jpg";
    const std::string text2 = "http://img.test/layer.php?id=10";
    header->setSmallImage(day2);
    header->setSmallImageTxt(text2);
    EXPECT_EQ(picturesOf(*header), (Pictures{{named("banner_placeholder"), whole}}));
    drain();
    failPicture(day2);
    answerPicture(text2 + "&" + hrv(), 8, 2);
    auto shown = picturesOf(*header);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], (std::pair{named("dorvin_error_placeholder"), whole}));
    EXPECT_EQ(shown[1].second, lower);

    // A failed text picture leaves none.
    const std::string text3 = "http://img.test/layer.php?id=11";
    header->setSmallImageTxt(text3);
    drain();
    failPicture(text3 + "&" + hrv());
    EXPECT_EQ(picturesOf(*header), (Pictures{{named("dorvin_error_placeholder"), whole}}));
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

TEST_F(GridViewsTest, TheFooterKindShowsItsTextInWhiteOnPurple) {
    const kit::Rect whole{0, 0, 320, 40};
    auto footer = kit::make<FooterView>(whole);
    ASSERT_TRUE(footer->label());
    footer->label()->setText("More");
    EXPECT_TRUE(paints(kit::DisplayListRecorder::recordView(*footer), whole, kit::Color::purple()));
    EXPECT_EQ(textsOf(*footer),
              (std::vector<std::pair<std::string, kit::Color>>{{"More", kit::Color::white()}}));
}

TEST_F(GridViewsTest, TheEndViewTakesThePicturesSizeAndShowsItCentredTenPointsDown) {
    auto end = kit::make<LastpageViewController>();
    auto picture = named("lastPage");
    ASSERT_TRUE(picture);
    const kit::Size size = picture->size();
    EXPECT_EQ(end->view()->frame(), (kit::Rect{0, 0, size.width, size.height}));
    window->addSubview(end->view());
    drain();
    // Centred on the screen's width, although that reaches past the view's own narrower frame.
    EXPECT_EQ(picturesOnScreen(),
              (Pictures{{picture, {(320 - size.width) / 2, 10, size.width, size.height}}}));
}

}  // namespace
}  // namespace talvex::test
