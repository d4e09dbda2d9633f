/*
 * Checks decoding, encoding and premultiplication on pictures built in memory, whose right pixels
 * are known in advance. PNG results are compared exactly, JPEG results within a tolerance because
 * the format is lossy. Decoding gives either a whole bitmap or nothing, so the damaged, oversized
 * and random bodies test for a refusal or a consistent size. Limits act differently by format: a
 * JPEG is decoded at a smaller scale to meet them, while a PNG over the pixel limit is refused.
 */
#include "kit/graphics/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "Fixtures.h"

namespace kit {
namespace {

using test::bytes;
using test::gradientRgb;
using test::jpegOf;
using test::pngOf;

// Pixels are packed as alpha, red, green, blue from the top byte down, so the shifts are 24, 16, 8
// and 0. The result is signed so that callers can subtract.
int channelOf(std::uint32_t argb, int shift) {
    return int((argb >> shift) & 0xFF);
}

// Largest difference of any channel between decoded pixels and straight RGB (opaque) source pixels.
int maxDifference(const Bitmap& bitmap, const std::vector<unsigned char>& rgb) {
    int worst = 0;
    // The source must hold three bytes for each decoded pixel. Alpha is compared with 255, and at
    // that alpha premultiplied and straight colours are equal, so no conversion is needed.
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) {
        std::uint32_t p = bitmap.pixels[i];
        worst = std::max({worst, std::abs(channelOf(p, 24) - 255), std::abs(channelOf(p, 16) - rgb[i * 3]),
                          std::abs(channelOf(p, 8) - rgb[i * 3 + 1]),
                          std::abs(channelOf(p, 0) - rgb[i * 3 + 2])});
    }
    return worst;
}

TEST(ImageCodec, DecodesJpegVariants) {
    struct Case {
        const char* name;
        int subsampling;
        int flags;
    } cases[] = {
        {"baseline 4:2:0", TJSAMP_420, 0},
        {"baseline 4:4:4", TJSAMP_444, 0},
        {"progressive", TJSAMP_420, TJFLAG_PROGRESSIVE},
    };
    std::vector<unsigned char> rgb = gradientRgb(37, 23);  // sizes that are not whole blocks
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Bitmap> bitmap = decodeImage(jpegOf(rgb, 37, 23, c.subsampling, c.flags));
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->width, 37);
        EXPECT_EQ(bitmap->height, 23);
        // Room for compression loss, which is why the source is a smooth gradient without sharp
        // edges.
        EXPECT_LE(maxDifference(*bitmap, rgb), 12);
    }
}

TEST(ImageCodec, DecodesGreyJpegAsOpaqueGrey) {
    // Equal red, green and blue, so the brightness kept by a greyscale JPEG is 0x70 as well.
    std::vector<unsigned char> rgb(8 * 8 * 3, 0x70);
    std::optional<Bitmap> bitmap = decodeImage(jpegOf(rgb, 8, 8, TJSAMP_GRAY));
    ASSERT_TRUE(bitmap);
    for (std::uint32_t p : bitmap->pixels) {
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_NEAR(channelOf(p, 16), 0x70, 2);
        // Red and blue must match exactly, however far the grey itself is off, or the picture
        // would have a tint.
        EXPECT_EQ(channelOf(p, 16), channelOf(p, 0));
    }
}

TEST(ImageCodec, DecodesPngColourTypesToPremultipliedArgb) {
    using test::pngChunk;
    struct Case {
        const char* name;
        std::string png;
        // Colours are expected already multiplied by alpha. Grey 0x80 at alpha 0x80 gives 128 *
        // 128 / 255 = 64.25, so 0x40. The red palette entry at alpha 0x80 gives 128, so 0x80. A
        // 16-bit sample of 0xFFFF is reduced to 0xFF.
        std::uint32_t pixel;
    } cases[] = {
        {"grey", pngOf(1, 1, 8, test::kGrey, {bytes({0x40})}), 0xFF404040},
        {"grey with alpha", pngOf(1, 1, 8, test::kGreyAlpha, {bytes({0x80, 0x80})}), 0x80404040},
        {"rgb", pngOf(1, 1, 8, test::kRgb, {bytes({0x12, 0x34, 0x56})}), 0xFF123456},
        // 200 * 128 / 255 = 100.4, 100 * 128 / 255 = 50.2, 50 * 128 / 255 = 25.1
        {"semi-transparent rgba", pngOf(1, 1, 8, test::kRgba, {bytes({200, 100, 50, 128})}), 0x80643219},
        {"transparent rgba", pngOf(1, 1, 8, test::kRgba, {bytes({255, 255, 255, 0})}), 0x00000000},
        {"opaque rgba", pngOf(1, 1, 8, test::kRgba, {bytes({1, 2, 3, 255})}), 0xFF010203},
        {"palette with transparency",
         pngOf(1, 1, 8, test::kPalette, {bytes({0})},
               pngChunk("PLTE", bytes({255, 0, 0})) + pngChunk("tRNS", bytes({0x80}))),
         0x80800000},
        {"16-bit rgb", pngOf(1, 1, 16, test::kRgb, {bytes({0xFF, 0xFF, 0, 0, 0xFF, 0xFF})}), 0xFFFF00FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Bitmap> bitmap = decodeImage(c.png);
        ASSERT_TRUE(bitmap);
        // Stops here if the size is wrong, as the next line reads the first pixel.
        ASSERT_EQ(bitmap->pixels.size(), 1u);
        EXPECT_EQ(bitmap->pixels[0], c.pixel) << std::hex << bitmap->pixels[0];
    }
}

TEST(ImageCodec, PixelRowsKeepTheirOrder) {
    std::string png =
        pngOf(2, 2, 8, test::kRgb, {bytes({255, 0, 0, 0, 255, 0}), bytes({0, 0, 255, 1, 2, 3})});
    std::optional<Bitmap> bitmap = decodeImage(png);
    ASSERT_TRUE(bitmap);
    // Top row first and left to right; swapped rows, columns or colour channels would each change
    // this list.
    EXPECT_EQ(bitmap->pixels, (Pixels{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF010203}));
}

// The header at the start of frame of a JPEG rewritten to claim another size.
std::string withJpegSize(std::string jpeg, int width, int height) {
    // Looks for the frame marker of a baseline JPEG. After its two bytes come a two-byte length
    // and one byte of precision, so the height is at offset 5 and the width at 7, high byte first.
    // 65000 is 0xFDE8 and is written as FD, E8.
    std::size_t sof = jpeg.find("\xFF\xC0");
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

TEST(ImageCodec, RefusesBodiesThatDoNotDecodeWhole) {
    std::string jpeg = jpegOf(gradientRgb(64, 64), 64, 64);
    // Cutting 20 bytes from the end of this file removes the 12-byte end chunk, the 4-byte
    // checksum of the data chunk and the last 4 bytes of its compressed data.
    std::string png = pngOf(64, 2, 8, test::kRgb, {std::string(64 * 3, '\x20'), std::string(64 * 3, '\x40')});
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"empty", ""},
        {"text", "<html>Not Found</html>"},
        {"jpeg signature only", "\xFF\xD8\xFF"},
        {"jpeg signature then an unknown marker", "\xFF\xD8\xFF\x78 garbage"},
        {"jpeg cut in half", jpeg.substr(0, jpeg.size() / 2)},
        {"jpeg without its end marker", jpeg.substr(0, jpeg.size() - 2)},
        {"jpeg header only", jpeg.substr(0, jpeg.find("\xFF\xDA"))},
        {"png signature only", png.substr(0, 8)},
        {"png cut inside its header", png.substr(0, 20)},
        {"png cut inside its data", png.substr(0, png.size() - 20)},
        {"png with a broken header checksum",
         [&] {
             std::string p = png;
             // The signature takes 8 bytes, the header's length and type 4 each and its body 13,
             // so 29 is the first byte of the header's checksum. The header's values stay valid;
             // only the check fails.
             p[29] ^= 1;
             return p;
         }()},
        {"png of zero width", pngOf(0, 1, 8, test::kGrey, {bytes({0})})},
        {"png of zero height", pngOf(1, 0, 8, test::kGrey, {})},
        {"png with too few rows", pngOf(4, 4, 8, test::kGrey, {bytes({1, 2, 3, 4})})},
        {"png palette index without palette", pngOf(1, 1, 8, test::kPalette, {bytes({0})})},
        // Sizes above the limits are refused from the header, before anything is allocated.
        {"jpeg claiming 65000 x 65000", withJpegSize(jpeg, 65000, 65000)},
        {"jpeg claiming 16000 x 16000", withJpegSize(jpeg, 16000, 16000)},
        {"jpeg claiming 20000 x 8", withJpegSize(jpeg, 20000, 8)},
        {"png claiming 65000 x 65000", pngOf(65000, 65000, 8, test::kGrey, {bytes({0})})},
        {"png claiming 16000 x 16000", pngOf(16000, 16000, 8, test::kRgba, {bytes({0, 0, 0, 0})})},
        {"png claiming 1000000 x 1", pngOf(1000000, 1, 8, test::kGrey, {bytes({0})})},
        {"png claiming 2^31 - 1 x 1", pngOf(0x7FFFFFFF, 1, 8, test::kGrey, {bytes({0})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Refused means an empty result, not a partly filled bitmap.
        EXPECT_FALSE(decodeImage(c.body));
        // A refusal leaves the decoders ready for the next good picture.
        EXPECT_TRUE(decodeImage(jpeg));
        EXPECT_TRUE(decodeImage(png));
    }
}

// The most memory this process has held since the last reset, in bytes; the reset is Linux's
// "clear_refs" peak reset.
std::int64_t peakMemorySinceReset() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Skips the six characters of the label. The conversion passes over the blanks before the
        // number and stops at the unit after it; the figure is in kilobytes, hence the factor of
        // 1024.
        if (line.starts_with("VmHWM:")) return std::atoll(line.c_str() + 6) * 1024;
    }
    // Reached when the status has no such line.
    return 0;
}
bool resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // Closing flushes the value, so a write the system refuses shows in the stream's state before
    // it is returned.
    clear.close();
    return bool(clear);
}

TEST(ImageCodec, ChunkLongerThanTheFileIsRefusedBeforeAnythingIsAllocated) {
    // 8 bytes of signature and 25 of header chunk (4 length, 4 type, 13 body, 4 checksum) make 33.
    std::string header = pngOf(1, 1, 8, test::kGrey, {bytes({0})}).substr(0, 33);  // signature, IHDR
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT"}) {
        SCOPED_TRACE(type);
        // A chunk of four bytes that declares almost 2 GiB.
        std::string chunk = test::pngChunk(type, std::string("ab\0c", 4));
        // Overwrites only the length, with 0x7FF00000 or 2146435072. The checksum covers type and
        // body, not the length, so it still matches and only the declared size is wrong.
        chunk.replace(0, 4, bytes({0x7F, 0xF0, 0, 0}));
        std::string png = header + chunk;
        // The 33 bytes of header and 16 of chunk make 49, so any large allocation could come only
        // from the declared length.
        EXPECT_LT(png.size(), 50u);
        ASSERT_TRUE(resetPeakMemory());
        // Read straight after the reset, so the difference below measures what this one decode
        // added to the peak.
        std::int64_t before = peakMemorySinceReset();
        EXPECT_FALSE(decodeImage(png));
        // 64 MiB leaves room for ordinary working memory but not for the almost 2 GiB declared.
        EXPECT_LT(peakMemorySinceReset() - before, std::int64_t(64) << 20);
    }
}

TEST(ImageCodec, GarbageNeverDecodesOrCrashes) {
    // A fixed seed gives the same bodies on every run, so a failing round can be repeated.
    std::mt19937 random(20240601);
    // The signatures lead random bytes into each format's decoder; without them nearly all bodies
    // would fail at the first bytes.
    const std::string prefixes[] = {"", "\xFF\xD8\xFF", std::string("\x89PNG\r\n\x1A\n", 8)};
    for (const std::string& prefix : prefixes) {
        for (int round = 0; round < 200; ++round) {
            std::string body = prefix;
            // From 0 to 4095 bytes, so a prefix with nothing after it can occur too.
            std::size_t length = random() % 4096;
            for (std::size_t i = 0; i < length; ++i) body += char(random());
            EXPECT_FALSE(decodeImage(body)) << "round " << round;
        }
    }
}

TEST(ImageCodec, DamagedPicturesDecodeToTheirSizeOrNotAtAll) {
    std::mt19937 random(7);
    const std::string goods[] = {
        jpegOf(gradientRgb(40, 30), 40, 30),
        jpegOf(gradientRgb(40, 30), 40, 30, TJSAMP_420, TJFLAG_PROGRESSIVE),
        pngOf(3, 2, 8, test::kRgba, {std::string(12, '\x7F'), std::string(12, '\x10')}),
    };
    for (const std::string& good : goods) {
        for (int round = 0; round < 300; ++round) {
            std::string body = good;
            // Overwrites one to four bytes. The same place may be drawn twice, or a byte may get
            // its old value, so a body can also come through unchanged.
            for (int flips = 1 + int(random() % 4); flips > 0; --flips)
                body[random() % body.size()] = char(random());
            std::optional<Bitmap> bitmap = decodeImage(body);
            // Both outcomes are accepted, since damage may fall where the format cannot notice it.
            // What must hold is that the buffer fits the reported size.
            if (bitmap) {
                EXPECT_EQ(bitmap->pixels.size(), std::size_t(bitmap->width) * bitmap->height);
            }
        }
    }
}

TEST(ImageCodec, JpegDecodesNoLargerThanNeeded) {
    const std::string jpeg = jpegOf(gradientRgb(64, 48), 64, 48);
    struct Case {
        const char* name;
        DecodeLimits limits;
        // The scales are in eighths of 64 x 48. A limit of 1000 pixels rules out 5/8 (40 x 30 =
        // 1200) and allows 4/8 (32 x 24 = 768). A box 17 wide is not covered by 2/8 (16), so 3/8
        // (24 x 18) is used. Aspect fill needs 53 x 40, for which 6/8 (48 x 36) is too small and
        // 7/8 (56 x 42) is enough.
        int width, height;
    } cases[] = {
        {"whole", {}, 64, 48},
        {"one pixel over the limit: 7/8", {64 * 48 - 1, std::nullopt}, 56, 42},
        {"largest scale within the limit: 1/2", {1000, std::nullopt}, 32, 24},
        {"drawn into a box: the smallest scale covering it", {kMaxImagePixels, PixelBox{16, 12}}, 16, 12},
        {"a pixel more than a scale gives: the next larger", {kMaxImagePixels, PixelBox{17, 12}}, 24, 18},
        // Covering 10 x 40 keeping the shape draws at 53 x 40; fitting inside it at 10 x 8.
        {"aspect fill", {kMaxImagePixels, PixelBox{10, 40, ImageFit::AspectFill}}, 56, 42},
        {"aspect fit", {kMaxImagePixels, PixelBox{10, 40, ImageFit::AspectFit}}, 16, 12},
        {"drawn larger than it is: whole", {kMaxImagePixels, PixelBox{1000, 1000}}, 64, 48},
        {"the limit wins over the box", {1000, PixelBox{64, 48}}, 32, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Bitmap> bitmap = decodeImage(jpeg, c.limits);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->width, c.width);
        EXPECT_EQ(bitmap->height, c.height);
        EXPECT_EQ(bitmap->pixels.size(), std::size_t(c.width) * c.height);
        // The original size is that of the file, whatever scale was chosen, so callers can still
        // tell how large the picture really is.
        EXPECT_EQ(bitmap->originalWidth, 64);
        EXPECT_EQ(bitmap->originalHeight, 48);
    }
}

TEST(ImageCodec, PngAboveThePixelLimitFails) {
    std::string png = pngOf(4, 4, 8, test::kGrey, std::vector<std::string>(4, std::string(4, '\x20')));
    // 4 x 4 is 16 pixels: a limit of 16 still admits it, one of 15 does not. There is no smaller
    // scale to fall back on as there is for a JPEG.
    EXPECT_TRUE(decodeImage(png, {16, std::nullopt}));
    EXPECT_FALSE(decodeImage(png, {15, std::nullopt}));
    // A box does not shrink a PNG while decoding.
    std::optional<Bitmap> bitmap = decodeImage(png, {16, PixelBox{1, 1}});
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width, 4);
    EXPECT_EQ(bitmap->originalWidth, 4);
}

// Packs the shared gradient into opaque pixels. At alpha 255 premultiplied and straight colours
// coincide, so the RGB bytes can be used as they are and compared again after a round trip.
Pixels opaqueGradient(int w, int h) {
    std::vector<unsigned char> rgb = gradientRgb(w, h);
    Pixels pixels(std::size_t(w) * h);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | std::uint32_t(rgb[i * 3]) << 16 | std::uint32_t(rgb[i * 3 + 1]) << 8 |
                    rgb[i * 3 + 2];
    return pixels;
}

TEST(ImageCodec, JpegRoundTripStaysCloseAndQualityOrdersSize) {
    Pixels pixels = opaqueGradient(64, 48);
    std::optional<std::string> best = encodeJpeg(pixels, 64, 48, 1.0f);
    std::optional<std::string> worst = encodeJpeg(pixels, 64, 48, 0.0f);
    ASSERT_TRUE(best && worst);
    // Quality runs from 0 to 1, and the lower end must give the smaller file.
    EXPECT_LT(worst->size(), best->size());
    std::optional<Bitmap> decoded = decodeImage(*best);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, 64);
    ASSERT_EQ(decoded->height, 48);
    // Half the tolerance used for the decoding test, since this file was written at the highest
    // quality.
    EXPECT_LE(maxDifference(*decoded, gradientRgb(64, 48)), 6);
}

TEST(ImageCodec, JpegDropsAlphaAfterUnpremultiplying) {
    // Half-transparent pure red: its straight colour is red, so the opaque JPEG shows red, not dark red.
    Pixels pixels(16 * 16, premultiplied(255, 0, 0, 128));
    // The pixels hold red as 128 at alpha 128. Dividing the alpha out gives 255 again; writing the
    // stored value directly would give 128 and miss the check by far.
    std::optional<std::string> jpeg = encodeJpeg(pixels, 16, 16, 0.9f);
    ASSERT_TRUE(jpeg);
    std::optional<Bitmap> decoded = decodeImage(*jpeg);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels[0] >> 24, 0xFFu);
    EXPECT_NEAR(channelOf(decoded->pixels[0], 16), 255, 4);
    EXPECT_NEAR(channelOf(decoded->pixels[0], 8), 0, 4);
}

TEST(ImageCodec, PngRoundTripIsExactForEveryPremultipliedPixel) {
    // Every alpha with colours from 0 to alpha: unpremultiplying for the file and premultiplying on
    // reading must give back the same pixel.
    Pixels pixels;
    // Gives 256 alphas with 4 colours each, 1024 pixels, and no channel exceeds its alpha. For
    // alpha 90 and colour 30, red is 30, green 90 - 30 = 60 and blue 210 % 91 = 28. The divisor a
    // + 1 also keeps alpha 0 from dividing by zero.
    for (std::uint32_t a = 0; a < 256; ++a)
        for (std::uint32_t c : {0u, a / 3, a / 2, a})
            pixels.push_back(a << 24 | c << 16 | (a - c) << 8 | (c * 7 % (a + 1)));
    // All pixels go into a single row, so the pixel count is the width.
    int width = int(pixels.size());
    std::optional<std::string> png = encodePng(pixels, width, 1);
    ASSERT_TRUE(png);
    std::optional<Bitmap> decoded = decodeImage(*png);
    ASSERT_TRUE(decoded);
    // Compared exactly, as PNG is lossless: any difference would come from rounding in the two
    // conversions.
    EXPECT_EQ(decoded->pixels, pixels);
}

TEST(ImageCodec, EncodersRefuseSizesThatDoNotMatch) {
    Pixels pixels(12, 0xFF000000);
    // 4 x 4 needs 16 pixels but 12 are given, so a size must be refused before the encoder reads
    // past the end.
    EXPECT_FALSE(encodeJpeg(pixels, 4, 4, 0.5f));
    EXPECT_FALSE(encodePng(pixels, 4, 4));
    // Here the count does match the size, and an empty picture is refused all the same.
    EXPECT_FALSE(encodePng({}, 0, 0));
    // 3 x 4 does fit the 12 pixels, so the quality that is not a number is the only reason for
    // refusal.
    EXPECT_FALSE(encodeJpeg(pixels, 3, 4, std::numeric_limits<float>::quiet_NaN()));
}

TEST(ImageCodec, PremultiplyAndBack) {
    struct Case {
        Rgba straight;
        std::uint32_t argb;
    } cases[] = {
        {{200, 100, 50, 128}, 0x80643219},
        {{255, 255, 255, 255}, 0xFFFFFFFF},
        {{255, 0, 0, 1}, 0x01010000},
        {{0, 0, 0, 0}, 0x00000000},
    };
    // Straight colours are not always recovered after rounding, so the way back is checked by
    // premultiplying again: the packed pixel must return unchanged. Alpha 1 is the coarsest case,
    // where 255 is stored as 1, and alpha 0 must pass without a division by zero.
    for (const Case& c : cases) {
        EXPECT_EQ(premultiplied(c.straight.r, c.straight.g, c.straight.b, c.straight.a), c.argb);
        EXPECT_EQ(unpremultiplied(c.argb).a, c.straight.a);
        EXPECT_EQ(premultiplied(unpremultiplied(c.argb).r, unpremultiplied(c.argb).g,
                                unpremultiplied(c.argb).b, c.straight.a),
                  c.argb);
    }
    // A colour brighter than its alpha cannot be premultiplied; reading it back clamps, never wraps.
    EXPECT_EQ(unpremultiplied(0x10FF0000).r, 255);
}

}  // namespace
}  // namespace kit
