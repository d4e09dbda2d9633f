#pragma once

#include "kit/base/Value.h"

namespace kit {

// The application and the view trees of the visible windows as a JSON value, for scripts and people to
// read: {"application": {...}, "windows": [node, ...]}.
//
// The application: "state" ("active", "inactive", "background"), "badge", "statusBarHidden",
// "firstResponder" (the class and on-screen frame of the input that has the keyboard, or null) and
// "pushTypes" (the remote notification types registered: "badge", "sound", "alert").
//
// Windows back to front, each node {"class", "frame": [x, y, width, height] in screen points as shown now,
// "hidden", "alpha", "tag", "backgroundColor", "subviews": [...]}; colours are [red, green, blue, alpha],
// red to blue from 0 to 255 and alpha from 0 to 1. By kind of view: "text" (labels, button titles, text
// inputs, placeholders as "placeholder"), "textColor" (labels), "image" (where the picture shown came from:
// resource name, file or URL) and "backgroundImage" (buttons), "enabled" and "selected" (controls),
// "contentOffset", "contentSize" and "contentInset" [top, left, bottom, right] (scroll views),
// "itemCounts" (grids and tables: items per section as read at the last reload, null before), and
// "level" for windows.
Value dumpScreen();

}  // namespace kit
