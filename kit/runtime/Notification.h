#pragma once

#include "kit/base/Value.h"

#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace kit {

// What a notification carries: its name, the object it is about (often the poster; observers know its
// type from the name), plain user information, and entries that are objects rather than values (an
// image, an error).
struct Notification {
    std::string name;
    std::shared_ptr<void> object;
    Value userInfo;
    std::map<std::string, std::any, std::less<>> extras;

    // The object as the type its poster made it with (the photo for a photo's notifications).
    template <typename T>
    std::shared_ptr<T> objectAs() const {
        return std::static_pointer_cast<T>(object);
    }

    // The extra entry key when it holds a T; null when it is missing or of another type.
    template <typename T>
    const T* extra(std::string_view key) const {
        auto it = extras.find(key);
        return it == extras.end() ? nullptr : std::any_cast<T>(&it->second);
    }
};

}  // namespace kit
