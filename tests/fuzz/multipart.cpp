// Multipart forms: an independent reader finds in the body exactly the parts that were added, and
// the boundary occurs in no part.
//
// Input: parts separated by a 0xFF byte; in each, name, value and (for a file part) file name are
// separated by 0xFE bytes; the first byte of a part picks field or file and the file's type.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/net/MultipartFormData.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

struct Part {
    std::string name, value, fileName, contentType;
    bool isFile = false;
};

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

std::vector<Part> partsOf(std::string_view input) {
    static const char* const kTypes[] = {"", "image/jpeg", "image/png", "application/octet-stream"};
    std::vector<Part> parts;
    for (std::string_view piece : split(input, '\xFF')) {
        if (piece.empty()) continue;
        auto kind = static_cast<unsigned char>(piece[0]);
        auto fields = split(piece.substr(1), '\xFE');
        Part part;
        part.name = fields[0];
        part.value = fields.size() > 1 ? fields[1] : "";
        part.isFile = kind & 1;
        if (part.isFile) {
            part.fileName = fields.size() > 2 ? fields[2] : "";
            part.contentType = kTypes[(kind >> 1) % 4];
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

// A name as a form writes it inside quotes.
std::string escaped(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

// Reads `"VALUE"` at pos: the value up to the next quote, pos moved past that quote.
std::string_view quotedValue(std::string_view line, std::size_t& pos) {
    FUZZ_CHECK(pos < line.size() && line[pos] == '"');
    std::size_t end = line.find('"', pos + 1);
    FUZZ_CHECK(end != std::string_view::npos);
    std::string_view value = line.substr(pos + 1, end - pos - 1);
    pos = end + 1;
    return value;
}

// Reads `PREFIX"VALUE"` at pos.
std::string_view parameter(std::string_view line, std::size_t& pos, std::string_view prefix) {
    FUZZ_CHECK(line.substr(pos, prefix.size()) == prefix);
    pos += prefix.size();
    return quotedValue(line, pos);
}

void checkBody(const std::vector<Part>& parts, const kit::MultipartFormData::Encoded& encoded) {
    const std::string prefix = "multipart/form-data; boundary=";
    FUZZ_CHECK(encoded.contentType.rfind(prefix, 0) == 0);
    std::string boundary = encoded.contentType.substr(prefix.size());
    FUZZ_CHECK(!boundary.empty());
    for (const Part& part : parts) FUZZ_CHECK(part.value.find(boundary) == std::string::npos);

    std::string_view body = encoded.body;
    const std::string delimiter = "--" + boundary;
    FUZZ_CHECK(body.rfind(delimiter, 0) == 0);
    std::size_t pos = 0;
    for (const Part& part : parts) {
        FUZZ_CHECK(body.compare(pos, delimiter.size() + 2, delimiter + "\r\n") == 0);
        pos += delimiter.size() + 2;
        std::size_t headersEnd = body.find("\r\n\r\n", pos);
        FUZZ_CHECK(headersEnd != std::string_view::npos);
        std::string_view headers = body.substr(pos, headersEnd - pos);
        std::size_t contentStart = headersEnd + 4;
        std::size_t contentEnd = body.find("\r\n" + delimiter, contentStart);
        FUZZ_CHECK(contentEnd != std::string_view::npos);
        FUZZ_CHECK(body.substr(contentStart, contentEnd - contentStart) == part.value);
        pos = contentEnd + 2;

        // Every header line is one field of its own, its parameters read one after the other.
        auto lines = split(headers, '\n');
        FUZZ_CHECK(lines.size() == (part.isFile ? 2u : 1u));
        std::string_view disposition = lines[0];
        if (part.isFile) {
            FUZZ_CHECK(disposition.ends_with('\r'));
            disposition.remove_suffix(1);
        }
        std::size_t at = 0;
        FUZZ_CHECK(parameter(disposition, at, "Content-Disposition: form-data; name=") == escaped(part.name));
        if (part.isFile) {
            FUZZ_CHECK(parameter(disposition, at, "; filename=") == escaped(part.fileName));
            std::string type = part.contentType.empty() ? "application/octet-stream" : part.contentType;
            FUZZ_CHECK(lines[1] == "Content-Type: " + type);
        }
        FUZZ_CHECK(at == disposition.size());
    }
    FUZZ_CHECK(body.substr(pos) == delimiter + "--\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto parts = partsOf(std::string_view(reinterpret_cast<const char*>(data), size));
    kit::MultipartFormData form;
    for (const Part& part : parts) {
        if (part.isFile)
            form.addFile(part.name, part.fileName, part.contentType, part.value);
        else
            form.addField(part.name, part.value);
    }
    checkBody(parts, form.encode());
    return 0;
}
