#pragma once

#include "kit/base/Error.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace kit {

// The result of a step that fails for a reason: the value, or the Error saying why. Reading the
// side that is not there throws rather than reading garbage. Where absence is the only failure,
// std::optional says it better.
template <typename T>
class [[nodiscard]] ErrorOr {
    static_assert(!std::is_same_v<std::remove_cv_t<T>, Error>, "an Error is not a value");

  public:
    ErrorOr(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    ErrorOr(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<1>(state_); }

  private:
    std::variant<T, Error> state_;
};

// A step with nothing to hand back: success, or the Error saying why not. Not [[nodiscard]]: some
// steps are best effort (a cache write), and their callers rightly go on either way.
template <>
class ErrorOr<void> {
  public:
    ErrorOr() = default;
    ErrorOr(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }

    const Error& error() const { return error_.value(); }

  private:
    std::optional<Error> error_;
};

}  // namespace kit
