/*
 * Keeps a request's address as text beside its parsed form, and keeps header fields unique by name
 * when they are set.
 */
#include "kit/net/HttpRequest.h"

namespace kit {

HttpRequest::HttpRequest(std::string_view address) : address_(address), url_(Url::parse(address)) {}

// address_ is declared before url_, so the text is taken before url is moved from.
HttpRequest::HttpRequest(Url url) : address_(url.text()), url_(std::move(url)) {}

void HttpRequest::setValue(std::string value, std::string_view field) {
    std::erase_if(headers_, [&](const auto& header) { return sameFieldName(header.first, field); });
    headers_.emplace_back(std::string(field), std::move(value));
}

}  // namespace kit
