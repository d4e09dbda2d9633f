#pragma once

namespace kit {

class WeChatRequest;
class WeChatResponse;

// Told of what a return address from the chat application carries (WeChatApi::handleOpenURL).
class WeChatApiDelegate {
  public:
    virtual ~WeChatApiDelegate() = default;

    virtual void onReq(const WeChatRequest& /*request*/) {}
    virtual void onResp(const WeChatResponse& /*response*/) {}
};

}  // namespace kit
