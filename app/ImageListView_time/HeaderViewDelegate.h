#pragma once

#include <string>

namespace talvex {

// What a day header of the daily list tells the list.
class HeaderViewDelegate {
  public:
    virtual ~HeaderViewDelegate() = default;

    // A one-finger tap on the day's picture: its section and the id of its picture.
    virtual void headViewOnClicked(int /*section*/, const std::string& /*pID*/) {}
};

}  // namespace talvex
