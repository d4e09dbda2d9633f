#pragma once

#include "kit/base/Format.h"
#include "kit/base/Value.h"

namespace talvex::test {

// A page's pictures as the servers list them: ids "p<first>", "p<first+1>", ... with thumbnails
// "/t<n>.jpg".
inline kit::Value listItems(int count, int first = 1) {
    auto out = kit::Value::array();
    for (int i = first; i < first + count; ++i)
        out.push_back(kit::Value{{"ae", kit::format("/t%i.jpg", i)}, {"aa", kit::format("p%i", i)}});
    return out;
}

}  // namespace talvex::test
