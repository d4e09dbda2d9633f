/*
 * Turns a method, a path and a list of parameters into an HttpRequest and wraps it in an
 * HttpOperation on the client's transport. getPath and postPath go through startOperation, which
 * builds the request, attaches the handlers and starts it. The client changes no state of its own
 * on the way.
 */
#include "kit/net/HttpClient.h"

namespace kit {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Works on bytes, not characters, so a UTF-8 letter of two bytes gives two escapes. Byte 0xE9
// splits into 14 and 9 and becomes "%E9"; a space becomes "%20", not "+". The loop variable must
// be unsigned, or bytes from 0x80 up could index kHex with a negative number.
std::string escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

HttpClient::HttpClient(std::string baseAddress, std::shared_ptr<Transport> transport)
    : base_(std::move(baseAddress)), transport_(std::move(transport)) {}

std::string HttpClient::formEncode(const Parameters& parameters) {
    std::string out;
    // Order and repeated keys are kept: a=1 followed by a=2 gives "a=1&a=2".
    for (const auto& [key, value] : parameters) {
        if (!out.empty()) out += '&';
        out += escape(key) + '=' + escape(value);
    }
    return out;
}

HttpRequest HttpClient::requestWithMethod(const std::string& method, const std::string& path,
                                          const Parameters& parameters) const {
    // The two are joined as they stand, with no slash added: a base ending in "/v1" and the path
    // "items" give "/v1items".
    std::string address = Url::parse(path) ? path : base_ + path;
    std::string form = formEncode(parameters);
    bool inQuery = method == "GET" || method == "HEAD" || method == "DELETE";
    // A query already in the path is extended: "/list?page=2" with size=5 becomes
    // "/list?page=2&size=5".
    if (inQuery && !form.empty()) address += (address.find('?') == std::string::npos ? "?" : "&") + form;
    HttpRequest request(address);
    request.setMethod(method);
    // Every method other than the three above takes this way, and without parameters it sends the
    // form type with an empty body.
    if (!inQuery) {
        request.setValue("application/x-www-form-urlencoded; charset=utf-8", "Content-Type");
        request.setBody(form);
    }
    return request;
}

std::shared_ptr<HttpOperation> HttpClient::operationWithRequest(HttpRequest request,
                                                                HttpOperation::Success success,
                                                                HttpOperation::Failure failure) const {
    auto operation = std::make_shared<HttpOperation>(std::move(request), transport_);
    operation->setCompletion(std::move(success), std::move(failure));
    return operation;
}

// The handlers are attached before start, so they are in place whenever the outcome arrives.
std::shared_ptr<HttpOperation> HttpClient::startOperation(const std::string& method, const std::string& path,
                                                          const Parameters& parameters,
                                                          HttpOperation::Success success,
                                                          HttpOperation::Failure failure) const {
    auto operation = operationWithRequest(requestWithMethod(method, path, parameters), std::move(success),
                                          std::move(failure));
    operation->start();
    return operation;
}

std::shared_ptr<HttpOperation> HttpClient::getPath(const std::string& path, const Parameters& parameters,
                                                   HttpOperation::Success success,
                                                   HttpOperation::Failure failure) const {
    return startOperation("GET", path, parameters, std::move(success), std::move(failure));
}

std::shared_ptr<HttpOperation> HttpClient::postPath(const std::string& path, const Parameters& parameters,
                                                    HttpOperation::Success success,
                                                    HttpOperation::Failure failure) const {
    return startOperation("POST", path, parameters, std::move(success), std::move(failure));
}

}  // namespace kit
