#pragma once

#include "kit/sdk/WeChatMediaMessage.h"

namespace kit {

// Where a sent message goes.
enum WeChatScene : int {
    WeChatSceneSession = 0,   // a chat
    WeChatSceneTimeline = 1,  // the timeline
};

// A message the application sends to the chat application (WeChatApi::sendRequest).
class WeChatSendMessageRequest {
  public:
    // True: a plain text message; false: the media message.
    bool isText() const { return text_; }
    void setText(bool text) { text_ = text; }
    const WeChatMediaMessage& message() const { return message_; }
    void setMessage(WeChatMediaMessage message) { message_ = std::move(message); }
    int scene() const { return scene_; }
    void setScene(int scene) { scene_ = scene; }

  private:
    bool text_ = false;
    WeChatMediaMessage message_;
    int scene_ = WeChatSceneSession;
};

}  // namespace kit
