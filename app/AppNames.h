#pragma once

namespace talvex {

// Names the program's classes share, spelled once.

// Notifications of the application delegate, posted on the main thread.
inline constexpr char kDidEnterBackgroundNotification[] = "applicationDidEnterBackground";
inline constexpr char kDidBecomeActiveNotification[] = "applicationDidBecomeActive";
// User information {"notiType", "notiName", "notiID"} of a push the user opened; no object.
inline constexpr char kRemoteNotificationOpenedNotification[] =
    "applicationDidBecomeActiveWithRmoteNotification";
inline constexpr char kOpenedPushTypeKey[] = "notiType";
inline constexpr char kOpenedPushNameKey[] = "notiName";
inline constexpr char kOpenedPushIdKey[] = "notiID";
// User information {"imagePath", "type"}; the picture as the extra entry "image".
inline constexpr char kSharePicToWeixinNotification[] = "DORVIN_SHAREPIC_TO_WEIXIN";
inline constexpr char kSharedPictureFileKey[] = "imagePath";
inline constexpr char kSharedPictureTargetKey[] = "type";
inline constexpr char kSharedPictureKey[] = "image";

// A remote notification's payload: its kind ("cate", "search", "openurl"), its id and its name or
// address.
inline constexpr char kPushTypeKey[] = "acForza0";
inline constexpr char kPushIdKey[] = "acForza1";
inline constexpr char kPushNameKey[] = "acForza2";

// User-defaults keys: the lists' scroll positions and wallpaper counts by list id (as text), and the
// rating prompt's record (read and written by AppraiseRecord only).
inline constexpr char kListPositionsKey[] = "imagelistPositionByCate";
inline constexpr char kWallpaperCountsKey[] = "WallPaperCountByCate";
inline constexpr char kAppraiseKey[] = "appraise";
// The welcome picture kept for the next launches: {"time", "name"} (the model writes, the cover reads).
inline constexpr char kWelcomePictureKey[] = "welcomePicture";
// Set false at each launch, so that each hint is shown at most once a launch.
inline constexpr char kSlideDownHintShownKey[] = "resetShowTutorial_slidedown";
inline constexpr char kPreviewHintShownKey[] = "resetShowTutorial_preview";

// List ids: the daily list, and the id a search stands under when the frame is built for one.
inline constexpr char kDailyListId[] = "200";
inline constexpr char kSearchListId[] = "-999";

}  // namespace talvex
