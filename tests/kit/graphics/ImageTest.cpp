/*
 * Exercises pictures from the outside: building them from encoded bytes, raw pixels, files and
 * named resources, then stretching, scaling and encoding them. Test pictures come from solid(),
 * which fills a raw buffer with one colour, or from PNG and JPEG bytes that the shared fixtures
 * build in memory. A factory or scaling call that cannot deliver answers with a null pointer. The
 * tests of named resources point the process-wide resource root at a temporary folder and put the
 * old root back when they end.
 */
#include "kit/graphics/Image.h"

#include "kit/runtime/Dispatch.h"
#include "kit/testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <thread>

#include "Fixtures.h"
#include "kit/graphics/ImageCodec.h"
#include "kit/storage/Bundle.h"

namespace kit {
namespace {

// The cast makes the pixel count a size_t product, so w and h must not be negative. The colour is
// stored as given, which is why a translucent one is passed through premultiplied() first.
std::shared_ptr<const Image> solid(int w, int h, std::uint32_t argb, float scale = 1) {
    return Image::fromPixels(w, h, Pixels(std::size_t(w) * h, argb), scale);
}

// Scale means pixels per point, so 4 x 6 pixels at scale 2 measure 2 x 3 points. The stride counts
// bytes: four pixels of four bytes make 16.
TEST(Image, SizeInPointsFollowsScale) {
    std::string png = test::pngOf(4, 6, 8, test::kGrey, std::vector<std::string>(6, std::string(4, '\x33')));
    std::shared_ptr<const Image> image = Image::fromBytes(png, 2, "http://127.0.0.1/a.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 4);
    EXPECT_EQ(image->pixelHeight(), 6);
    EXPECT_EQ(image->stride(), 16);
    EXPECT_EQ(image->size(), (Size{2, 3}));
    EXPECT_EQ(image->origin(), "http://127.0.0.1/a.png");
    // The grey sample 0x33 fills all three colour channels under full alpha. Pixel (3, 5) is the
    // last of the last row, so the check reaches the far end of the buffer.
    EXPECT_EQ(image->pixelAt(3, 5), 0xFF333333u);
}

// The negative size needs a check of its own: -1 times -1 is 1, which matches the single pixel
// supplied, so comparing the count with width x height would let it pass. The 3 x 3 case brings 8
// pixels where 9 are due.
TEST(Image, RefusesWhatIsNoPicture) {
    struct Case {
        const char* name;
        std::shared_ptr<const Image> image;
    } cases[] = {
        {"garbage bytes", Image::fromBytes("GIF89a....")},
        {"zero scale", Image::fromBytes(test::pngOf(1, 1, 8, test::kGrey, {test::bytes({0})}), 0)},
        {"pixel count not width x height", Image::fromPixels(3, 3, Pixels(8))},
        {"empty pixels", Image::fromPixels(0, 0, {})},
        {"negative size", Image::fromPixels(-1, -1, Pixels(1))},
        {"missing file", Image::fromFile("/nonexistent/picture.png")},
        {"folder as file", Image::fromFile("/tmp")},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.image) << c.name;
}

TEST(Image, StretchableSharesPixelsAndLeavesTheOriginalAlone) {
    std::shared_ptr<const Image> plain = solid(10, 20, 0xFF102030, 2);
    // The insets 160 and 100 far exceed the picture, which measures 5 x 10 points, and must be
    // kept as given instead of being cut down to fit.
    std::shared_ptr<const Image> stretched = plain->stretchable({160, 0, 100, 0});
    EXPECT_FALSE(plain->isStretchable());
    EXPECT_EQ(plain->capInsets(), EdgeInsets{});
    EXPECT_TRUE(stretched->isStretchable());
    EXPECT_EQ(stretched->capInsets(), (EdgeInsets{160, 0, 100, 0}));
    EXPECT_EQ(stretched->size(), plain->size());
    EXPECT_EQ(stretched->scale(), 2);
    // Equal addresses prove that both pictures use one buffer and that no pixels were copied.
    EXPECT_EQ(stretched->pixels().data(), plain->pixels().data());
}

// scaledBy() multiplies the size in points, not pixels, and gives a picture at scale 1: 640 pixels
// at scale 2 are 320 points, and 320 x 0.15 is 48. As a float 0.15 lies slightly above its decimal
// value, so rounding up must still give 96 for the 1x picture and not 97. scaledTo() multiplies by
// its own scale: 50 x 40 points at scale 2 are 100 x 80 pixels.
TEST(Image, ScaledCopySizes) {
    std::shared_ptr<const Image> picture = solid(640, 960, 0xFF204080);
    std::shared_ptr<const Image> retina = solid(640, 960, 0xFF204080, 2);
    struct Case {
        const char* name;
        std::shared_ptr<const Image> scaled;
        int width, height;
        float scale;
    } cases[] = {
        // The share thumbnail: points times 0.15 at one pixel per point.
        {"thumbnail of a 1x picture", picture->scaledBy(0.15f), 96, 144, 1},
        {"thumbnail of a 2x picture", retina->scaledBy(0.15f), 48, 72, 1},
        {"to a size at scale 2", picture->scaledTo({50, 40}, 2), 100, 80, 2},
        {"a size not whole in pixels rounds up", picture->scaledTo({10.5f, 3.2f}), 11, 4, 1},
        {"enlarged", solid(2, 3, 0xFF000000)->scaledTo({7, 5}), 7, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.scaled);
        EXPECT_EQ(c.scaled->pixelWidth(), c.width);
        EXPECT_EQ(c.scaled->pixelHeight(), c.height);
        EXPECT_EQ(c.scaled->scale(), c.scale);
        // A single colour stays exactly that colour at any size.
        for (std::uint32_t p : c.scaled->pixels()) ASSERT_EQ(p, c.scaled->pixelAt(0, 0));
    }
    // The loop compares each copy only with its own first pixel; this pins the colour itself, so
    // an even shift of the whole picture is noticed too.
    EXPECT_EQ(picture->scaledBy(0.15f)->pixelAt(0, 0), 0xFF204080u);
}

// A factor of 5000 asks for 20000 pixels a side, 400 million in all. Infinity and 1e30 do not fit
// an int, and converting them would be undefined, so such sizes have to be turned down while they
// are still floating point.
TEST(Image, ScaledCopyRefusesEmptyAndHugeSizes) {
    std::shared_ptr<const Image> picture = solid(4, 4, 0xFF000000);
    EXPECT_FALSE(picture->scaledBy(0));
    EXPECT_FALSE(picture->scaledBy(-1));
    EXPECT_FALSE(picture->scaledBy(std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(picture->scaledBy(5000));
    EXPECT_FALSE(picture->scaledTo({1e30f, 1e30f}));
    EXPECT_FALSE(picture->scaledTo({4, 4}, 0));
}

// Each target pixel is the mean of the source area below it, with partly covered pixels weighted
// by their share. For three into two a target covers 1.5 pixels: the first takes one red and half
// a blue, so red is 255 / 1.5 = 170 (0xAA) and blue 127.5 / 1.5 = 85 (0x55). An exact half such as
// 127.5 rounds up to 0x80.
TEST(Image, ScaledCopyAveragesTheAreaEachPixelCovers) {
    std::uint32_t red = 0xFFFF0000, blue = 0xFF0000FF, clear = 0;
    // Repeats v in red, green and blue under full alpha; v must stay within 0 to 255 or it would
    // spill into the next channel.
    auto grey = [](std::uint32_t v) { return 0xFF000000u | v << 16 | v << 8 | v; };
    struct Case {
        const char* name;
        int w, h;
        Pixels pixels;
        int toW, toH;
        Pixels expected;
    } cases[] = {
        {"black and white to grey", 2, 1, {0xFF000000, 0xFFFFFFFF}, 1, 1, {0xFF808080}},
        {"halves keep their sides", 4, 1, {red, red, blue, blue}, 2, 1, {red, blue}},
        // Premultiplied averaging: half-covered red is half as opaque, with no dark fringe.
        {"red over clear", 2, 1, {red, clear}, 1, 1, {0x80800000}},
        {"three into two", 3, 1, {red, blue, blue}, 2, 1, {0xFFAA0055, blue}},
        {"two into three", 2, 1, {red, blue}, 3, 1, {red, 0xFF800080, blue}},
        {"columns of a 2x2 block", 2, 2, {red, blue, red, blue}, 1, 2, {0xFF800080, 0xFF800080}},
        // Two and a half rows into each: (0 + 50 + 100 / 2) / 2.5 and (100 / 2 + 150 + 200) / 2.5.
        {"rows keep their order",
         1,
         5,
         {grey(0), grey(50), grey(100), grey(150), grey(200)},
         1,
         2,
         {grey(40), grey(160)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At the default scale of 1 a point is a pixel, so toW and toH are the pixel size of the
        // result. Every row must hold exactly w * h pixels, because fromPixels() gives null
        // otherwise and the call on it would crash.
        std::shared_ptr<const Image> scaled =
            Image::fromPixels(c.w, c.h, c.pixels)->scaledTo({float(c.toW), float(c.toH)});
        ASSERT_TRUE(scaled);
        Pixels got(scaled->pixels().begin(), scaled->pixels().end());
        EXPECT_EQ(got, c.expected);
    }
}

// AspectFill takes the larger of the two factors and AspectFit the smaller. For 64 x 48 in a 16 x
// 16 box these are 1/3 and 1/4, giving 21 x 16 (21.33 rounded) and 16 x 12. If the drawn size
// exceeds the picture in even one direction, the picture stays as decoded: 2 x 5 from 4 x 4
// remains 4 x 4.
TEST(Image, PictureDrawnIntoABoxComesOutAtThePixelsItIsDrawnAt) {
    const std::string jpeg = test::jpegOf(test::gradientRgb(64, 48), 64, 48);
    const std::string png =
        test::pngOf(4, 4, 8, test::kGrey, std::vector<std::string>(4, std::string(4, '\x20')));
    struct Case {
        const char* name;
        const std::string& bytes;
        std::optional<PixelBox> box;
        int width, height;
    } cases[] = {
        {"whole", jpeg, std::nullopt, 64, 48},
        {"stretched", jpeg, PixelBox{10, 20, ImageFit::Fill}, 10, 20},
        {"covering a square", jpeg, PixelBox{16, 16, ImageFit::AspectFill}, 21, 16},
        {"inside a square", jpeg, PixelBox{16, 16, ImageFit::AspectFit}, 16, 12},
        {"a png", png, PixelBox{2, 3, ImageFit::Fill}, 2, 3},
        {"drawn larger: as decoded", jpeg, PixelBox{200, 100, ImageFit::AspectFill}, 64, 48},
        {"larger one way: as decoded", png, PixelBox{2, 5, ImageFit::Fill}, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The box counts pixels, so the scale of 2 changes neither the box nor the decoded size.
        auto image = Image::fromBytes(c.bytes, 2, "http://127.0.0.1/a", {kMaxImagePixels, c.box});
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.width);
        EXPECT_EQ(image->pixelHeight(), c.height);
        EXPECT_EQ(image->scale(), 2);
        // The case is recognised by the address of its bytes, which works because Case holds a
        // reference; with a copy the comparison would always fail.
        EXPECT_EQ(image->originalPixelWidth(), &c.bytes == &jpeg ? 64 : 4);
        EXPECT_EQ(image->originalPixelHeight(), &c.bytes == &jpeg ? 48 : 4);
        // Copies keep the picture's own size too.
        EXPECT_EQ(image->scaledBy(0.5f)->originalPixelWidth(), image->originalPixelWidth());
        EXPECT_EQ(image->stretchable({1, 1, 1, 1})->originalPixelHeight(), image->originalPixelHeight());
    }
    // A picture made from raw pixels has no larger source, so its own size counts as the original
    // one.
    EXPECT_EQ(solid(3, 5, 0xFF000000)->originalPixelWidth(), 3);
}

// PNG is lossless, so the translucent pixel must return exactly, although PNG stores colours not
// multiplied by alpha and the round trip has to undo and redo that step. JPEG is lossy and has no
// alpha, so only the size and full opacity are compared.
TEST(Image, EncodesWhatItHolds) {
    std::shared_ptr<const Image> picture = solid(32, 16, premultiplied(30, 60, 90, 200), 2);
    std::optional<std::string> png = picture->pngData();
    ASSERT_TRUE(png);
    std::shared_ptr<const Image> again = Image::fromBytes(*png, 2);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pixelAt(5, 5), picture->pixelAt(5, 5));
    std::optional<std::string> jpeg = picture->jpegData(0.8f);
    ASSERT_TRUE(jpeg);
    std::shared_ptr<const Image> fromJpeg = Image::fromBytes(*jpeg);
    ASSERT_TRUE(fromJpeg);
    EXPECT_EQ(fromJpeg->pixelWidth(), 32);
    EXPECT_EQ(fromJpeg->pixelAt(5, 5) >> 24, 0xFFu);
}

// A resource folder of its own for each test; the bundle's root is put back afterwards.
class NamedImage : public ::testing::Test {
  protected:
    // The old root has to be read before it is replaced. The temporary folder is a member and
    // outlives TearDown(), so it still exists when the root is switched back.
    void SetUp() override {
        previousRoot_ = Bundle::resourceRoot();
        Bundle::setResourceRoot(root_.path());
    }
    void TearDown() override { Bundle::setResourceRoot(previousRoot_); }
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file when write() returns. Writing to an existing name replaces its content.
    void write(const std::string& fileName, const std::string& bytes) {
        std::ofstream(root_.path() / fileName, std::ios::binary) << bytes;
    }
    // One string for each of the h rows and one byte for each of the w pixels, as 8-bit grey
    // needs.
    static std::string greyPng(int w, int h) {
        return test::pngOf(w, h, 8, test::kGrey, std::vector<std::string>(h, std::string(w, '\x55')));
    }

    kit::testing::TemporaryFolder root_{"talvex-graphics"};
    std::filesystem::path previousRoot_;
};

// With both files present the @2x one wins: 8 x 6 pixels at scale 2 are 4 x 3 points. Without it
// the plain file is read at scale 1. The origin is the name that was asked for, without suffix or
// extension.
TEST_F(NamedImage, ResolvesDoubleScaleFirst) {
    write("both@2x.png", greyPng(8, 6));
    write("both.png", greyPng(4, 3));
    write("plain.png", greyPng(5, 7));
    struct Case {
        const char* name;
        int pixelWidth;
        float scale;
        Size size;
    } cases[] = {
        {"both", 8, 2, {4, 3}},
        {"plain", 5, 1, {5, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<const Image> image = Image::named(c.name);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.pixelWidth);
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_EQ(image->size(), c.size);
        EXPECT_EQ(image->origin(), c.name);
    }
}

TEST_F(NamedImage, MissingOrBrokenResourcesAreNoImage) {
    // Forty bytes keep the 8-byte PNG signature and the 25-byte header chunk and stop inside the
    // next chunk, so the size can be read but the pixels cannot.
    write("broken.png", greyPng(4, 4).substr(0, 40));
    EXPECT_FALSE(Image::named("absent"));
    EXPECT_FALSE(Image::named("broken"));
    EXPECT_FALSE(Image::named("../etc/passwd"));
    EXPECT_FALSE(Image::named(""));
}

TEST_F(NamedImage, CachedOnceForEveryThread) {
    write("shared@2x.png", greyPng(2, 2));
    // Each thread writes its own element of a vector that does not grow, so the writes need no
    // lock; the joins come before the first read.
    std::vector<std::shared_ptr<const Image>> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = Image::named("shared"); });
    for (std::thread& t : threads) t.join();
    // Without this check eight null pointers would equal one another and the test would pass.
    ASSERT_TRUE(seen[0]);
    for (const auto& image : seen) EXPECT_EQ(image, seen[0]);
    EXPECT_EQ(Image::named("shared"), seen[0]);
}

// A preloaded picture is decoded on the global queue and kept: the first named() reads nothing.
TEST_F(NamedImage, APreloadedPictureIsReadyForTheFirstAsker) {
    write("early@2x.png", greyPng(4, 4));
    Image::preloadNamed("early");
    ASSERT_TRUE(Dispatch::waitUntilIdle(10));
    // Replacing the file must wait until the queue is idle, or the preload itself might read the 8
    // x 8 picture. A width of 4 further down then shows that named() used the kept copy.
    write("early@2x.png", greyPng(8, 8));
    auto image = Image::named("early");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 4);
    EXPECT_EQ(image->origin(), "early");
}

// A picture read by path reports the full path as its origin, and its scale is 1 when none is
// given.
TEST_F(NamedImage, FileKeepsItsPathAsOrigin) {
    write("cover.png", greyPng(3, 3));
    std::shared_ptr<const Image> image = Image::fromFile(root_.path() / "cover.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->origin(), (root_.path() / "cover.png").string());
    EXPECT_EQ(image->scale(), 1);
}

}  // namespace
}  // namespace kit
