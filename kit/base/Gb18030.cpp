#include "kit/base/Gb18030.h"

#include "kit/base/Text.h"

#include <iconv.h>

namespace kit::Gb18030 {
namespace {

// One conversion descriptor per thread and direction: iconv_t keeps shift state and must not be
// shared between threads.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != invalid()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The whole input converted; none when any of it is not valid in the source encoding, cannot
    // be written in the target encoding or ends in the middle of a character.
    std::optional<std::string> convert(std::string_view in) {
        if (cd_ == invalid()) return std::nullopt;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Between UTF-8 and GB 18030 a character at most doubles in size.
        std::string out(in.size() * 4 + 8, '\0');
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        char* outPtr = out.data();
        std::size_t outLeft = out.size();
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
            return std::nullopt;
        if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
            return std::nullopt;
        out.resize(static_cast<std::size_t>(outPtr - out.data()));
        return out;
    }

  private:
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }
    iconv_t cd_;
};

Converter& encoder() {
    thread_local Converter converter("GB18030", "UTF-8");
    return converter;
}

Converter& decoder() {
    thread_local Converter converter("UTF-8", "GB18030");
    return converter;
}

bool isAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool staysInAddress(unsigned char c) {
    return isAlnum(c) ||
           std::string_view("-._~!*'();:@&=+$,/?#").find(static_cast<char>(c)) != std::string_view::npos;
}

bool staysInComponent(unsigned char c) {
    return isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

void appendEscape(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> escape(std::string_view utf8, bool (*stays)(unsigned char)) {
    std::string out;
    out.reserve(utf8.size() * 2);
    for (std::size_t pos = 0; pos < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[pos]);
        if (c < 0x80) {
            if (stays(c))
                out += static_cast<char>(c);
            else
                appendEscape(out, c);
            ++pos;
            continue;
        }
        // A run of non-ASCII characters is converted at once; every byte of it is escaped.
        std::size_t start = pos;
        while (pos < utf8.size() && static_cast<unsigned char>(utf8[pos]) >= 0x80) {
            auto character = decodeUtf8(utf8, pos);
            // Characters beyond the Basic Multilingual Plane (emoji) are refused, as the servers
            // and the platform this program follows never took them.
            if (!character || *character > 0xFFFF) return std::nullopt;
        }
        auto bytes = encoder().convert(utf8.substr(start, pos - start));
        if (!bytes) return std::nullopt;
        for (char b : *bytes) appendEscape(out, static_cast<unsigned char>(b));
    }
    return out;
}

}  // namespace

std::optional<std::string> escapeAddress(std::string_view utf8) {
    return escape(utf8, staysInAddress);
}

std::optional<std::string> escapeComponent(std::string_view utf8) {
    return escape(utf8, staysInComponent);
}

std::optional<std::string> unescape(std::string_view text) {
    if (!isValidUtf8(text)) return std::nullopt;
    std::string out;
    out.reserve(text.size());
    std::string bytes;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '%') {
            out += text[i++];
            continue;
        }
        bytes.clear();
        while (i < text.size() && text[i] == '%') {
            if (text.size() - i < 3) return std::nullopt;
            int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            bytes += static_cast<char>(high << 4 | low);
            i += 3;
        }
        auto decoded = decoder().convert(bytes);
        if (!decoded) return std::nullopt;
        out += *decoded;
    }
    return out;
}

}  // namespace kit::Gb18030
