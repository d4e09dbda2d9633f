#pragma once

#include "kit/base/Value.h"

namespace talvex {

// The rating prompt's record in the user defaults ("appraise": launches counted as "num", the last
// answer as "type", "appraised" once the user went to rate): its one reader and writer.
class AppraiseRecord {
  public:
    // The stored record, or an empty one.
    static kit::Value read();
    // Stores record and writes the defaults at once.
    static void write(const kit::Value& record);
    // The user went to rate from the settings: counted as rated, unless already.
    static void markRated();
};

}  // namespace talvex
