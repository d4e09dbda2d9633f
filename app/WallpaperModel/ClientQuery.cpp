/*
 * Joins the parts in order and gives up the whole address when one value cannot be escaped, so no
 * address lacks a field.
 */
#include "WallpaperModel/ClientQuery.h"

#include "kit/base/Gb18030.h"

namespace talvex {

std::optional<std::string> ClientQuery::address(std::string_view start, std::initializer_list<Field> fields,
                                                std::string_view tail) {
    std::string address(start);
    for (const auto& field : fields) {
        auto escaped = kit::Gb18030::escapeComponent(field.value);
        if (!escaped) return std::nullopt;
        address.append(field.prefix).append(*escaped);
    }
    // Without fields the tail follows the start directly, with no separator added.
    if (fields.size() > 0) address += '&';
    return address.append(tail);
}

}  // namespace talvex
