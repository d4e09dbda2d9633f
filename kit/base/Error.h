#pragma once

#include <string>

namespace kit {

// Error codes the callers test, as the platform numbers them: network, file and photo-library
// failures alike.
namespace ErrorCode {
inline constexpr int kCancelled = -999;
inline constexpr int kBadUrl = -1000;
inline constexpr int kTimedOut = -1001;
inline constexpr int kUnsupportedUrl = -1002;
inline constexpr int kCannotFindHost = -1003;
inline constexpr int kCannotConnectToHost = -1004;
inline constexpr int kConnectionLost = -1005;
inline constexpr int kTooManyRedirects = -1007;
inline constexpr int kBadServerResponse = -1011;
inline constexpr int kCannotDecodeContent = -1016;
inline constexpr int kFileDoesNotExist = -1100;
inline constexpr int kAnswerTooLarge = -1103;
inline constexpr int kSecureConnectionFailed = -1200;
inline constexpr int kCannotCreateFile = -3000;
inline constexpr int kCannotWriteToFile = -3003;
inline constexpr int kUnknown = -1;
// A body that is not valid JSON (the JSON reader's code).
inline constexpr int kInvalidJson = 3840;
// Photo library access denied by the user, and for every application.
inline constexpr int kAccessDeniedByUser = -3311;
inline constexpr int kAccessDeniedGlobally = -3312;
}  // namespace ErrorCode

// What went wrong: a code (see ErrorCode) and a description for people.
struct Error {
    int code = ErrorCode::kUnknown;
    std::string description;

    bool operator==(const Error&) const = default;
};

}  // namespace kit
