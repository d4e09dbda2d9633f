#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

class HttpRequest;

// A "multipart/form-data" body: text fields and file parts, in the order they were added. The
// boundary is drawn at random and drawn again while any part's content holds it.
class MultipartFormData {
  public:
    void addField(std::string name, std::string value);
    void addFile(std::string name, std::string fileName, std::string contentType, std::string bytes);

    // The body with a boundary that no part contains; the content type names that boundary.
    struct Encoded {
        std::string contentType;
        std::string body;
    };
    Encoded encode() const;

    // Encodes the form into request: body and Content-Type.
    void applyTo(HttpRequest& request) const;

  private:
    struct Part {
        std::string name;
        std::string fileName;  // file parts only
        std::string contentType;
        std::string content;
        bool isFile = false;
    };

    bool anyPartContains(std::string_view boundary) const;

    std::vector<Part> parts_;
};

}  // namespace kit
