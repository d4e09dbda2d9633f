#pragma once

#include "kit/sdk/WeChatMediaObject.h"

#include <string>

namespace kit {

// A picture sent as a chat message: the picture file's bytes (empty when there are none).
class WeChatImageObject : public WeChatMediaObject {
  public:
    const std::string& imageData() const { return imageData_; }
    void setImageData(std::string bytes) { imageData_ = std::move(bytes); }

  private:
    std::string imageData_;
};

}  // namespace kit
