#pragma once

#include "kit/sdk/WeChatMediaObject.h"

#include <memory>
#include <string>

namespace kit {

class Image;

// A chat message: title, description, a thumbnail (JPEG bytes) and its media object.
class WeChatMediaMessage {
  public:
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& description() const { return description_; }
    void setDescription(std::string description) { description_ = std::move(description); }

    const std::string& thumbData() const { return thumbData_; }
    void setThumbData(std::string bytes) { thumbData_ = std::move(bytes); }
    // The thumbnail as JPEG bytes; none when the picture cannot be encoded (an empty picture).
    void setThumbImage(const Image& image);

    std::shared_ptr<const WeChatMediaObject> mediaObject() const { return mediaObject_; }
    void setMediaObject(std::shared_ptr<const WeChatMediaObject> object) { mediaObject_ = std::move(object); }

  private:
    std::string title_, description_, thumbData_;
    std::shared_ptr<const WeChatMediaObject> mediaObject_;
};

}  // namespace kit
