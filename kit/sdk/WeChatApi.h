#pragma once

#include <filesystem>
#include <string>

namespace kit {

class WeChatApiDelegate;
class WeChatSendMessageRequest;

// The chat client library on a desktop: no chat application runs here, so a sent message becomes a
// record in an outbox folder, and the chat application's return is an address handed to the program
// (Application::handleIncomingURL, the script's "openurl"). Main thread only.
//
// Installed: the settings' "installedSchemes" name "weixin"; supporting this interface: they also
// name "weixinapi".
//
// Sending writes, under Library/WeChatOutbox/, the picture bytes first, then the record (each file
// written atomically, so a record never names a file that is missing):
//   <n>.thumb   the thumbnail (JPEG), when the message has one
//   <n>.image   the image object's bytes, when it has any
//   <n>.json    {"appId", "scene" (0 chat, 1 timeline), "text" (bool), "title", "description",
//                "thumb": "<n>.thumb", "image": "<n>.image"}; "thumb" and "image" only when written
// and then opens "weixin://sendreq?appid=<appId>" through the application (kept in openedURLs).
//
// Return addresses, one query parameter each at most, values percent-decoded ("+" stays "+") and
// valid UTF-8, parameters other than those named ignored, the whole address at most 64 KiB:
//   <appId>://resp?kind=send&errcode=N        the answer to a sent message; N a decimal int, 0 success
//   <appId>://req?kind=content                 the chat application asks for content
//   <appId>://req?kind=show&title=T&description=D&extinfo=E&thumb=B
//                                              it asks the application to show a message; each of
//                                              title, description, extinfo and thumb (the thumbnail
//                                              as Base64) may be left out
// The scheme is the registered identifier (letter case aside). Any other address, or one that breaks
// these rules, is not handled and reaches no delegate.
class WeChatApi {
  public:
    WeChatApi() = delete;

    // Registers the application's identifier ("wx" and 16 lower-case hexadecimal digits), the scheme
    // its return addresses use. False, and nothing registered, for any other text.
    static bool registerApp(const std::string& appId);
    static const std::string& registeredAppId();

    static bool isWeChatInstalled();
    static bool isWeChatApiSupported();

    // False, and nothing written or opened, when no identifier is registered, the chat application is
    // missing or too old, or the record cannot be written.
    static bool sendRequest(const WeChatSendMessageRequest& request);
    // Whether url is a well-formed return address; if so the delegate hears of it before this returns.
    static bool handleOpenURL(const std::string& url, WeChatApiDelegate& delegate);

    static std::filesystem::path outboxFolder();
    // Forgets the registration (the process-wide reset does so too).
    static void reset();
};

}  // namespace kit
