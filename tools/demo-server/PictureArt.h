#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace talvex::demo {

// Pixel sizes of the pictures the servers hand out (points at scale 2).
inline constexpr int kFullWidth = 640, kFullHeight = 1136;
inline constexpr int kShortScreenHeight = 960;  // a 3.5-inch screen's welcome picture
inline constexpr int kThumbWidth = 212, kThumbHeight = 324;
inline constexpr int kHeaderWidth = 640, kHeaderHeight = 510;  // day pictures and banners
// The overlays cover only part of the picture under them: a day's text the header's lower 100
// points, a banner's caption all of the banner below its top 43.5 points.
inline constexpr int kDayTextWidth = 640, kDayTextHeight = 200;
inline constexpr int kCaptionWidth = 640, kCaptionHeight = 423;
inline constexpr int kAdWidth = 640, kAdHeight = 160;
inline constexpr int kRecommendWidth = 640, kRecommendHeight = 220;
inline constexpr int kHugeSide = 12000;

// A wallpaper (JPEG): a gradient, shapes, its number and its title, cropped to fill the size, so
// its thumbnail, day picture and banner show the same picture.
std::optional<std::string> drawWallpaper(std::uint64_t look, int number, const std::string& title, int width,
                                         int height);
// A headline and a line of text over a shaded band along the bottom of a transparent picture (PNG):
// the day titles laid over day pictures and the banners' captions. The band and the text keep their
// pixel size whatever the picture's height.
std::optional<std::string> drawTextOverlay(const std::string& headline, const std::string& line, int width,
                                           int height);
// A poster (JPEG): a gradient with shapes, a headline and a line (advert, recommended word, welcome).
std::optional<std::string> drawPoster(std::uint64_t look, const std::string& headline,
                                      const std::string& line, int width, int height);
// A kHugeSide x kHugeSide PNG, small as a file, for clients that must refuse to decode it.
std::optional<std::string> drawHugePicture();
// The 1 x 1 transparent GIF of the ping server.
const std::string& pixelGif();

}  // namespace talvex::demo
