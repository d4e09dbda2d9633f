#pragma once

#include <memory>
#include <utility>

namespace kit {

// Makes a shared object and then calls its init(), where shared_from_this() already works
// (so an object can, for example, become its own model's delegate while it is set up).
template <typename T, typename... Args>
std::shared_ptr<T> make(Args&&... args) {
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    if constexpr (requires { object->init(); }) object->init();
    return object;
}

}  // namespace kit
