#pragma once

namespace talvex {

// Names the program's classes share, spelled once.

// Notifications of the application delegate, posted on the main thread.
inline constexpr char kDidEnterBackgroundNotification[] = "applicationDidEnterBackground";
inline constexpr char kDidBecomeActiveNotification[] = "applicationDidBecomeActive";
// User information {"notiType", "notiName", "notiID"} of a push the user opened; no object.
inline constexpr char kRemoteNotificationOpenedNotification[] =
    "applicationDidBecomeActiveWithRmoteNotification";
// User information {"imagePath", "type"}; the picture as the extra entry "image".
inline constexpr char kSharePicToWeixinNotification[] = "DORVIN_SHAREPIC_TO_WEIXIN";

// User-defaults keys: the lists' scroll positions and wallpaper counts by list id (as text), and the
// rating prompt's record (read and written by AppraiseRecord only).
inline constexpr char kListPositionsKey[] = "imagelistPositionByCate";
inline constexpr char kWallpaperCountsKey[] = "WallPaperCountByCate";
inline constexpr char kAppraiseKey[] = "appraise";

// List ids: the daily list, and the id a search stands under when the frame is built for one.
inline constexpr char kDailyListId[] = "200";
inline constexpr char kSearchListId[] = "-999";

}  // namespace talvex
