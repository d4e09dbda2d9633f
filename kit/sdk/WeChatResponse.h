#pragma once

namespace kit {

// The chat application's answer, through a return address, to something the application sent.
class WeChatResponse {
  public:
    enum class Kind {
        SendMessage,  // the answer to a WeChatSendMessageRequest
    };

    WeChatResponse(Kind kind, int errCode) : kind_(kind), errCode_(errCode) {}

    Kind kind() const { return kind_; }
    // 0: success.
    int errCode() const { return errCode_; }

  private:
    Kind kind_;
    int errCode_;
};

}  // namespace kit
