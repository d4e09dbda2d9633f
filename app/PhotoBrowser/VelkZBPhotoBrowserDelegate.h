#pragma once

namespace talvex {

// What the wallpaper browser tells the list that opened it.
class VelkZBPhotoBrowserDelegate {
  public:
    virtual ~VelkZBPhotoBrowserDelegate() = default;
    // The user closes the browser (back item or downward swipe): where the current picture sits in
    // the list's grid.
    virtual void VelkZBPhotoBrowserDismissFromRow(int /*row*/, int /*section*/) {}
    // A swipe to the next picture while the last one is current.
    virtual void VelkZBPhotoBrowserWantNextPagePictureData() {}
};

}  // namespace talvex
