#pragma once

namespace kit {

// What a chat message carries besides its title, description and thumbnail: a picture
// (WeChatImageObject) or the application's own extra information (WeChatAppExtendObject).
class WeChatMediaObject {
  public:
    virtual ~WeChatMediaObject() = default;
};

}  // namespace kit
