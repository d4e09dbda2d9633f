#pragma once

#include "kit/base/Value.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kit {

// One argument of kit::format: text, a Value, an integer or a floating-point number. It only
// refers to what it was made from, so it lives no longer than the call.
class FormatArg {
  public:
    enum class Kind { Missing, Text, Json, Signed, Unsigned, Float, Double };

    FormatArg() = default;
    FormatArg(std::string_view s) : kind_(Kind::Text), text_(s) {}
    FormatArg(const std::string& s) : kind_(Kind::Text), text_(s) {}
    // A null pointer counts as a missing argument.
    FormatArg(const char* s) : kind_(s ? Kind::Text : Kind::Missing), text_(s ? s : "") {}
    FormatArg(const Value& v) : kind_(Kind::Json), json_(&v) {}
    template <std::signed_integral T>
    FormatArg(T n) : kind_(Kind::Signed), signed_(n) {}
    template <std::unsigned_integral T>
    FormatArg(T n) : kind_(std::same_as<T, bool> ? Kind::Signed : Kind::Unsigned), signed_(n), unsigned_(n) {}
    FormatArg(float d) : kind_(Kind::Float), double_(d) {}
    FormatArg(double d) : kind_(Kind::Double), double_(d) {}

    Kind kind() const { return kind_; }
    std::string_view text() const { return text_; }
    const Value& json() const { return *json_; }
    std::int64_t signedValue() const { return signed_; }
    std::uint64_t unsignedValue() const { return unsigned_; }
    double doubleValue() const { return double_; }

  private:
    Kind kind_ = Kind::Missing;
    std::string_view text_;
    const Value* json_ = nullptr;
    std::int64_t signed_ = 0;
    std::uint64_t unsigned_ = 0;
    double double_ = 0;
};

// Fills a format the way the platform's string formatting does, for the directives the program
// uses: "%@" (text, a Value's stringValue, a number's shortest text), "%d" and "%i", "%u", "%f" and
// "%.Nf" (optionally with the length modifiers l, ll, h, z), and "%%". Locale-independent. A
// missing argument prints nothing; an argument of another kind is converted leniently (text read
// as a number for "%i", a number printed for "%@"); an unknown directive is copied as it stands.
std::string formatArgs(std::string_view fmt, std::span<const FormatArg> args);

template <typename... Args>
std::string format(std::string_view fmt, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return formatArgs(fmt, list);
}

}  // namespace kit
