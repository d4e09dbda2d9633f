#pragma once

#include "kit/sdk/WeChatMediaMessage.h"

namespace kit {

// A request the chat application makes of this application through a return address.
class WeChatRequest {
  public:
    enum class Kind {
        GetMessage,   // asks the application for content
        ShowMessage,  // asks the application to show message()
    };

    WeChatRequest(Kind kind, WeChatMediaMessage message = {}) : kind_(kind), message_(std::move(message)) {}

    Kind kind() const { return kind_; }
    const WeChatMediaMessage& message() const { return message_; }

  private:
    Kind kind_;
    WeChatMediaMessage message_;
};

}  // namespace kit
