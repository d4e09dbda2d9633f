#pragma once

#include "kit/sdk/WeChatMediaObject.h"

#include <string>

namespace kit {

// The application's own information in a message the chat application asks it to show.
class WeChatAppExtendObject : public WeChatMediaObject {
  public:
    const std::string& extInfo() const { return extInfo_; }
    void setExtInfo(std::string info) { extInfo_ = std::move(info); }

  private:
    std::string extInfo_;
};

}  // namespace kit
