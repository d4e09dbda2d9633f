#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The dynamic value of server answers, defaults, archives and payloads. Never index a Value
// that came from outside with operator[] or at(): use the helpers below, which treat a wrong
// type as missing and never throw.
using Value = nlohmann::json;

// The entry for key, or a null Value when v is not a dictionary or has no such entry.
const Value& get(const Value& v, std::string_view key);
// The element at index, or a null Value when v is not an array or is too short.
const Value& get(const Value& v, std::size_t index);

// The value as text when it is a string or a number (numbers as "%@" prints them), else none.
std::optional<std::string> asText(const Value& v);
// The entry for key as text when it is a string or a number, else none.
std::optional<std::string> text(const Value& v, std::string_view key);
// The same, "" when it is none.
std::string textOf(const Value& v, std::string_view key);

// Lenient conversions, as the platform's string and number accessors read values.
int intValue(const Value& v);             // leading integer of a text, clamped to 32 bits; 0 when none
double doubleValue(const Value& v);       // leading decimal number of a text; 0 when none
bool boolValue(const Value& v);           // "Y", "y", "T", "t" or a non-zero digit first; non-zero numbers
std::string stringValue(const Value& v);  // what "%@" prints; empty for null, arrays and dictionaries

// The same conversions straight from text.
int intOfText(std::string_view text);
double doubleOfText(std::string_view text);
bool boolOfText(std::string_view text);

// Reads JSON; no value when the bytes are not one JSON document or nest too deeply.
std::optional<Value> parseJson(std::string_view bytes);
// Pretty-printed UTF-8 JSON; none when the value cannot be written (invalid UTF-8, binary data).
std::optional<std::string> prettyJson(const Value& v);

}  // namespace kit
