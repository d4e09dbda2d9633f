#pragma once

#include <type_traits>
#include <utility>

namespace kit {

// The callback, taking Args, that calls target->method(args...), or target->method() when the method
// takes nothing: the method-pointer forms of the calls that hold their target weakly and keep it alive
// while they call it (control and recogniser actions, timers, delayed calls, scroll-view and
// notification observers) are made with it. target is held raw, since those calls keep it alive.
template <class... Args, class T, class M>
requires std::is_member_function_pointer_v<M>
auto methodCall(T* target, M method) {
    return [target, method](Args... args) {
        if constexpr (std::is_invocable_v<M, T*, Args...>)
            (target->*method)(std::forward<Args>(args)...);
        else
            (target->*method)();
    };
}

}  // namespace kit
