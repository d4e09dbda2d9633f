/*
 * Collects form parts and writes them out as one multipart body with its matching content type.
 * encode() first settles on a boundary, then frames the parts in the order of parts_, and
 * applyTo() puts both results on a request. Encoding leaves the parts unchanged, so a form can be
 * encoded again with a newly drawn boundary.
 */
#include "kit/net/MultipartFormData.h"

#include "kit/base/Random.h"
#include "kit/net/HttpRequest.h"

#include <cstdio>

namespace kit {
namespace {

// A name inside a quoted header parameter: quote, CR and LF escaped as forms do, so that a name
// can neither end the parameter nor start a header field of its own.
std::string quoted(std::string_view text) {
    // The surrounding quotes are part of the result: a"b comes out as "a%22b".
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out + '"';
}

std::string drawBoundary() {
    char text[48];
    // 22 fixed characters, two numbers of eight hex digits and the terminator take 39 of the 48
    // bytes.
    std::snprintf(text, sizeof text, "----TalvexFormBoundary%08x%08x", unsigned(Random::next()),
                  unsigned(Random::next()));
    return text;
}

}  // namespace

void MultipartFormData::addField(std::string name, std::string value) {
    parts_.push_back({std::move(name), {}, {}, std::move(value), false});
}

void MultipartFormData::addFile(std::string name, std::string fileName, std::string contentType,
                                std::string bytes) {
    parts_.push_back({std::move(name), std::move(fileName), std::move(contentType), std::move(bytes), true});
}

bool MultipartFormData::anyPartContains(std::string_view boundary) const {
    for (const Part& part : parts_)
        if (part.content.find(boundary) != std::string::npos) return true;
    return false;
}

MultipartFormData::Encoded MultipartFormData::encode() const {
    std::string boundary = drawBoundary();
    while (anyPartContains(boundary)) boundary = drawBoundary();
    std::string body;
    for (const Part& part : parts_) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=" + quoted(part.name);
        if (part.isFile) {
            body += "; filename=" + quoted(part.fileName) + "\r\nContent-Type: " +
                    (part.contentType.empty() ? "application/octet-stream" : part.contentType);
        }
        // The empty line ends the part's headers. The CRLF after the content belongs to the next
        // delimiter, so a reader does not count it as content.
        body += "\r\n\r\n" + part.content + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return {"multipart/form-data; boundary=" + boundary, std::move(body)};
}

void MultipartFormData::applyTo(HttpRequest& request) const {
    // One encode() supplies both values; a second call would draw another boundary, and the header
    // would not match the body.
    Encoded encoded = encode();
    request.setValue(std::move(encoded.contentType), "Content-Type");
    request.setBody(std::move(encoded.body));
}

}  // namespace kit
