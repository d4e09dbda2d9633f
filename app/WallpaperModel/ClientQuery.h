#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace talvex {

// Builds a request address the way every server of the program reads one: the fixed start, each
// field's fixed text followed by its value escaped as one GB 18030 query component, then the client
// query tail ("&" before it when values came first). Escaping keeps outside text from adding or
// cutting parameters.
//
//     ClientQuery::address("http://host/wallpapers.php?", {{"cate_id=", id}, {"&p=", "2"}}, tail)
//     -> "http://host/wallpapers.php?cate_id=ID&p=2&TAIL"
class ClientQuery {
  public:
    struct Field {
        std::string_view prefix;  // fixed text before the value ("cate_id=", "&p=")
        std::string_view value;   // outside text, escaped
    };

    ClientQuery() = delete;

    // None when a value cannot be escaped (invalid UTF-8, a character GB 18030 escaping refuses).
    static std::optional<std::string> address(std::string_view start, std::initializer_list<Field> fields,
                                              std::string_view tail);
};

}  // namespace talvex
