/*
 * Keeps the rating prompt's record as one object under a single key; a change reads it, edits it
 * and writes it back whole.
 */
#include "AppraiseRecord.h"

#include "AppNames.h"

#include "kit/storage/UserDefaults.h"

namespace talvex {

kit::Value AppraiseRecord::read() {
    kit::Value record = kit::UserDefaults::standard().objectForKey(kAppraiseKey);
    return record.is_object() ? record : kit::Value::object();
}

void AppraiseRecord::write(const kit::Value& record) {
    auto& defaults = kit::UserDefaults::standard();
    defaults.setObject(record, kAppraiseKey);
    defaults.synchronize();
}

void AppraiseRecord::markRated() {
    kit::Value record = read();
    // An already rated record stays untouched, whatever its count and answer.
    if (kit::boolValue(kit::get(record, "appraised"))) return;
    record["appraised"] = true;
    record["num"] = 0;
    record["type"] = "";
    write(record);
}

}  // namespace talvex
