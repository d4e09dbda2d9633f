#pragma once

namespace kit {

class AlertView;

// Told which button of an alert the user tapped: the cancel button is 0, the others follow from 1 in
// the order given (from 0 when there is no cancel button).
class AlertViewDelegate {
  public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView& /*alertView*/, int /*buttonIndex*/) {}
};

}  // namespace kit
