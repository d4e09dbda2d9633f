/*
 * Turns a finished HTTP exchange into one call of the success or failure handler. conclude()
 * checks in a fixed order: error, status, blank body, content type, then JSON syntax. It returns a
 * closure that only delivers the outcome, so the parsing is done before that closure runs. The
 * accepted content types are one set for the whole process, guarded by a mutex.
 */
#include "kit/net/JsonOperation.h"

#include <mutex>

#include "kit/base/Format.h"

namespace kit {

namespace {

std::mutex typesMutex;
std::set<std::string>& types() {
    static std::set<std::string> accepted{"application/json", "text/json", "text/javascript"};
    return accepted;
}

bool isAcceptable(const std::string& mimeType) {
    std::lock_guard lock(typesMutex);
    return types().contains(mimeType);
}

}  // namespace

JsonOperation::JsonOperation(HttpRequest request, Success success, Failure failure,
                             std::shared_ptr<Transport> transport)
    : HttpOperation(std::move(request), std::move(transport)),
      jsonSuccess_(std::move(success)),
      jsonFailure_(std::move(failure)) {}

// Matching is exact against mimeType(), which is lower-cased and has no parameters, so a type must
// be given in that form to match.
void JsonOperation::addAcceptableContentType(const std::string& mimeType) {
    std::lock_guard lock(typesMutex);
    types().insert(mimeType);
}

std::set<std::string> JsonOperation::acceptableContentTypes() {
    std::lock_guard lock(typesMutex);
    return types();
}

std::function<void()> JsonOperation::conclude(const std::optional<HttpResponse>& response,
                                              const std::optional<Error>& error) {
    // Handed on and dropped with the call, so what they hold lives no longer than needed.
    auto fail = [failure = std::move(jsonFailure_), response](Error failed, std::optional<Value> json) {
        return [failure, response, failed = std::move(failed), json = std::move(json)] {
            if (failure) failure(response, failed, json);
        };
    };
    auto succeed = std::move(jsonSuccess_);
    // From here on response is dereferenced, so a call without an error must bring a response.
    if (error) return fail(*error, std::nullopt);

    const std::string& bytes = body();
    bool blank = bytes.empty() || bytes == " ";
    // The status is judged before the blank body, so an empty 404 fails while an empty 204
    // succeeds. A JSON error body is parsed for the failure handler whatever its content type.
    if (!response->isSuccess()) {
        return fail({ErrorCode::kBadServerResponse, format("Request failed: (%i)", response->statusCode())},
                    blank ? std::nullopt : parseJson(bytes));
    }
    if (blank) {
        return [succeed, response = *response] {
            if (succeed) succeed(response, std::nullopt);
        };
    }
    if (!isAcceptable(response->mimeType())) {
        return fail({ErrorCode::kCannotDecodeContent, "unacceptable content type: " + response->mimeType()},
                    std::nullopt);
    }
    auto json = parseJson(bytes);
    if (!json) return fail({ErrorCode::kInvalidJson, "the answer is not valid JSON"}, std::nullopt);
    return [succeed, response = *response, json = std::move(json)] {
        if (succeed) succeed(response, json);
    };
}

}  // namespace kit
