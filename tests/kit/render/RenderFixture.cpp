/*
 * Sets up drawing tests and compares their pictures with stored PNG files. A comparison takes the
 * largest difference found in a single colour channel and fails above a small tolerance; the
 * failing picture is then saved in the build folder. With the update variable set to 1, the stored
 * file is written and nothing is compared.
 */
#include "RenderFixture.h"

#include "kit/render/Painter.h"
#include "kit/render/TextRenderer.h"
#include "kit/ui/Application.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace kit::testing {
namespace {

// Anti-aliased edges may land a little differently with another build of the libraries.
constexpr int kTolerance = 12;

std::filesystem::path goldenPath(const std::string& name) {
    return std::filesystem::path(TALVEX_SOURCE_DIR) / "tests/kit/render/golden" / (name + ".png");
}

}  // namespace

// The font configuration is chosen before the shared text renderer is first asked for here.
RenderFixture::RenderFixture() {
    TextRenderer::useFontConfiguration(std::filesystem::path(TALVEX_SOURCE_DIR) / "resources/fonts.conf");
    TextRenderer::shared();
    Application::reset();
}

RenderFixture::~RenderFixture() {
    Application::reset();
}

int RenderFixture::largestDifference(const Image& a, const Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return -1;
    int largest = 0;
    for (std::size_t i = 0; i < a.pixels().size(); ++i) {
        // The four bytes of a pixel are compared one by one, as a carry between channels would
        // mislead: 0x0100 and 0x00FF differ by 1 as numbers, but by 255 in the lowest channel.
        std::uint32_t p = a.pixels()[i], q = b.pixels()[i];
        for (int shift = 0; shift < 32; shift += 8)
            largest = std::max(largest, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
    }
    return largest;
}

void RenderFixture::expectMatchesGolden(const Image& image, const std::string& name) {
    std::filesystem::path golden = goldenPath(name);
    const char* update = std::getenv("TALVEX_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(Painter::writePng(image, golden)) << golden;
        return;
    }
    auto expected = Image::fromFile(golden, image.scale());
    ASSERT_TRUE(expected) << "missing golden " << golden << " (run with TALVEX_UPDATE_GOLDENS=1 to make it)";
    int difference = largestDifference(image, *expected);
    // A size mismatch comes back as -1, which is below the tolerance and so needs its own test.
    if (difference < 0 || difference > kTolerance) {
        std::filesystem::path actual =
            std::filesystem::path(TALVEX_BINARY_DIR) / "golden-actual" / (name + ".png");
        // With an error code the call does not throw, so the failure below is still reported when
        // the folder cannot be made.
        std::error_code ec;
        std::filesystem::create_directories(actual.parent_path(), ec);
        Painter::writePng(image, actual);
        ADD_FAILURE() << name << ": "
                      << (difference < 0 ? "size differs" : "pixels differ by " + std::to_string(difference))
                      << "; this drawing is in " << actual;
    }
}

}  // namespace kit::testing
