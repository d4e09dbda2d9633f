#pragma once

#include <string>

namespace talvex {

// What a recommended word's row tells the search panel.
class defautRecommendTableViewCell1Delegate {
  public:
    virtual ~defautRecommendTableViewCell1Delegate() = default;

    // A one-finger tap on the row: its word and the word's id.
    virtual void defautRecommendTableViewCell1OnClick(const std::string& /*word*/,
                                                      const std::string& /*id*/) {}
};

}  // namespace talvex
