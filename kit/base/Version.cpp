#include "kit/base/Version.h"

#include "kit/base/Value.h"

#include <algorithm>

namespace kit {
namespace {

// Takes the first part off rest (up to the next "."); an empty part once rest is empty.
std::string_view part(std::string_view& rest) {
    auto dot = rest.find('.');
    auto head = rest.substr(0, dot);
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    return head;
}

}  // namespace

int compareVersions(std::string_view a, std::string_view b) {
    while (!a.empty() || !b.empty()) {
        int x = intOfText(part(a));
        int y = intOfText(part(b));
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace kit
