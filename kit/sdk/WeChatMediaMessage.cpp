/*
 * Encodes a picture into the JPEG thumbnail a chat message carries.
 */
#include "kit/sdk/WeChatMediaMessage.h"

#include "kit/graphics/Image.h"

namespace kit {
namespace {

constexpr float kThumbQuality = 0.8f;

}  // namespace

void WeChatMediaMessage::setThumbImage(const Image& image) {
    // A failed encoding also drops any earlier thumbnail.
    thumbData_ = image.jpegData(kThumbQuality).value_or("");
}

}  // namespace kit
