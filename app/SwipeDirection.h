#pragma once

namespace talvex {

// A sideways swipe that the browser's overlay, detail panel or preview passes on to the browser: to the
// left shows the next picture, to the right the previous one.
enum class SwipeDirection { Left = 0, Right = 1 };

}  // namespace talvex
