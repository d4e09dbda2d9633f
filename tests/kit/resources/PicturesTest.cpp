// The picture resources as the build renders them: every picture of the manifest resolves by name at
// double scale with the listed size in points, every source is listed, and a stretchable picture is
// drawn so that the band between its caps stretches without smearing anything.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kit/graphics/Image.h"
#include "kit/storage/Bundle.h"

namespace kit {
namespace {

namespace fs = std::filesystem;

const fs::path kResources = fs::path(TALVEX_SOURCE_DIR) / "resources";

struct Picture {
    std::string name;
    Size size;
    std::optional<EdgeInsets> caps;
};

std::optional<float> points(const std::string& text) {
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// One picture a line: name, width, height and optionally the caps top, left, bottom, right, separated by
// tabs; lines starting with # are comments. A malformed line fails the test that reads it.
std::vector<Picture> readManifest() {
    std::ifstream in(kResources / "manifest.tsv");
    EXPECT_TRUE(in) << "no manifest.tsv";
    std::vector<Picture> pictures;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        std::vector<float> values;
        for (std::size_t i = 1; i < fields.size(); ++i)
            if (std::optional<float> value = points(fields[i])) values.push_back(*value);
        if (fields.empty() || fields[0].empty() || values.size() != fields.size() - 1 ||
            (values.size() != 2 && values.size() != 6)) {
            ADD_FAILURE() << "manifest.tsv line " << number << " is malformed: " << line;
            continue;
        }
        Picture picture{fields[0], {values[0], values[1]}, std::nullopt};
        if (values.size() == 6) picture.caps = EdgeInsets{values[2], values[3], values[4], values[5]};
        pictures.push_back(picture);
    }
    return pictures;
}

class Pictures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Bundle::setResourceRoot(fs::path(TALVEX_BINARY_DIR) / "resources");
        pictures_ = readManifest();
    }

    static std::vector<Picture> pictures_;
};

std::vector<Picture> Pictures::pictures_;

TEST_F(Pictures, EveryListedPictureResolvesAtDoubleScaleWithItsSize) {
    ASSERT_FALSE(pictures_.empty());
    for (const Picture& picture : pictures_) {
        SCOPED_TRACE(picture.name);
        std::shared_ptr<const Image> image = Image::named(picture.name);
        ASSERT_TRUE(image) << "does not resolve from " << Bundle::resourceRoot();
        EXPECT_EQ(image->scale(), 2);
        EXPECT_EQ(image->size().width, picture.size.width);
        EXPECT_EQ(image->size().height, picture.size.height);
    }
}

TEST_F(Pictures, EverySourceIsListedExactlyOnce) {
    std::map<std::string, int> listed;
    for (const Picture& picture : pictures_) ++listed[picture.name];
    for (const auto& [name, count] : listed) {
        EXPECT_EQ(count, 1) << name << " is listed " << count << " times";
        EXPECT_TRUE(fs::is_regular_file(kResources / "pictures" / (name + ".svg")))
            << name << " has no source";
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(kResources / "pictures")) {
        if (entry.path().extension() != ".svg") continue;
        EXPECT_TRUE(listed.contains(entry.path().stem().string()))
            << entry.path().filename() << " is not in manifest.tsv, so it is never rendered";
    }
}

// The value of attribute name in the root element of an SVG source; none when it has none.
std::optional<std::string> rootAttribute(const fs::path& svg, const std::string& name) {
    std::ifstream in(svg);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = text.find("<svg"), end = text.find('>', start);
    if (start == std::string::npos || end == std::string::npos) return std::nullopt;
    std::string tag = text.substr(start, end - start);
    std::size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos) return std::nullopt;
    at += name.size() + 3;
    std::size_t close = tag.find('"', at);
    if (close == std::string::npos) return std::nullopt;
    return tag.substr(at, close - at);
}

// The build renders at the listed size whatever the drawing says, so a drawing made for another size
// would come out distorted.
TEST_F(Pictures, EverySourceIsDrawnAtItsListedSize) {
    for (const Picture& picture : pictures_) {
        SCOPED_TRACE(picture.name);
        fs::path svg = kResources / "pictures" / (picture.name + ".svg");
        std::optional<std::string> width = rootAttribute(svg, "width"), height = rootAttribute(svg, "height");
        ASSERT_TRUE(width && height) << "the drawing gives no width and height";
        EXPECT_EQ(points(*width), picture.size.width);
        EXPECT_EQ(points(*height), picture.size.height);
    }
}

bool samePixel(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        int difference = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (std::abs(difference) > 2) return false;
    }
    return true;
}

// Stretching repeats the band between the caps: every row (column) of it must equal its first, or the
// stretched picture shows a smear.
TEST_F(Pictures, StretchablePicturesHaveAUniformBandBetweenTheirCaps) {
    for (const Picture& picture : pictures_) {
        if (!picture.caps) continue;
        SCOPED_TRACE(picture.name);
        const EdgeInsets& caps = *picture.caps;
        ASSERT_LT(caps.top + caps.bottom, picture.size.height) << "no vertical band left to stretch";
        ASSERT_LT(caps.left + caps.right, picture.size.width) << "no horizontal band left to stretch";
        std::shared_ptr<const Image> image = Image::named(picture.name);
        ASSERT_TRUE(image);
        float scale = image->scale();
        int top = int(caps.top * scale), bottom = image->pixelHeight() - int(caps.bottom * scale);
        int left = int(caps.left * scale), right = image->pixelWidth() - int(caps.right * scale);
        if (caps.top > 0 || caps.bottom > 0) {
            for (int y = top + 1; y < bottom; ++y) {
                for (int x = 0; x < image->pixelWidth(); ++x) {
                    ASSERT_TRUE(samePixel(image->pixelAt(x, y), image->pixelAt(x, top)))
                        << "row " << y << " differs from row " << top << " at x " << x;
                }
            }
        }
        if (caps.left > 0 || caps.right > 0) {
            for (int x = left + 1; x < right; ++x) {
                for (int y = 0; y < image->pixelHeight(); ++y) {
                    ASSERT_TRUE(samePixel(image->pixelAt(x, y), image->pixelAt(left, y)))
                        << "column " << x << " differs from column " << left << " at y " << y;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kit
