#pragma once

#include "kit/base/MethodCall.h"
#include "kit/runtime/Notification.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kit {

// Named notifications between parts of the program. Posting is synchronous on the posting thread.
// Observers are held weakly: one that has gone away is skipped and dropped.
class NotificationCenter {
  public:
    using Callback = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    static NotificationCenter& defaultCenter();

    // Calls callback for every notification named name while observer lives, holding observer alive for
    // the call (so the callback may capture it raw). With a sender, only notifications whose object is
    // sender count; without one, notifications from any sender. An empty observer lives until removed
    // by its token.
    Token addObserver(std::weak_ptr<void> observer, Callback callback, std::string name,
                      std::weak_ptr<void> sender = {});
    // observer->method(notification) or observer->method() while observer lives:
    //     center.addObserver(self<Panel>(), &Panel::networkChanged, kChangedNotification);
    template <class T, class M>
    requires std::is_member_function_pointer_v<M> Token addObserver(const std::shared_ptr<T>& observer,
                                                                    M method, std::string name,
                                                                    std::weak_ptr<void> sender = {}) {
        return addObserver(std::weak_ptr<void>(observer),
                           methodCall<const Notification&>(observer.get(), method), std::move(name),
                           std::move(sender));
    }
    void removeObserver(Token token);
    // Every observation of observer, or only those of one name (works from observer's destructor too).
    void removeObserver(const std::weak_ptr<void>& observer);
    void removeObserver(const std::weak_ptr<void>& observer, std::string_view name);

    void post(std::string name, std::shared_ptr<void> object = nullptr, Value userInfo = Value(),
              std::map<std::string, std::any, std::less<>> extras = {});
    void post(const Notification& notification);

    // Drops every observer (between tests).
    void reset();

  private:
    struct Observation;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Observation>> observations_;
    Token nextToken_ = 1;
};

}  // namespace kit
