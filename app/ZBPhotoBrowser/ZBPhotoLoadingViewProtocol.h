#pragma once

namespace talvex {

// What a page's loading view shows: the load running, or its failure.
class ZBPhotoLoadingViewProtocol {
  public:
    virtual ~ZBPhotoLoadingViewProtocol() = default;
    virtual void displayLoading() = 0;
    virtual void displayFailure() = 0;
};

}  // namespace talvex
