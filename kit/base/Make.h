#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace kit {

class Made;

// The one way to make objects of the kit and the program: constructs T, runs the kit's own set-up
// (for a Made), then T's init(), where shared_from_this() already works (so an object can, for example,
// become its own model's delegate while it is set up). For a Made it then checks that every init()
// that must run did, and throws std::logic_error naming T when one did not: a subclass's init() that
// forgot to call its base's fails at once instead of leaving the object half built.
template <typename T, typename... Args>
std::shared_ptr<T> make(Args&&... args);

// The base of objects set up in two steps (views and screens, through Responder). init() is virtual,
// so `void init() override { Base::init(); ... }` is the form of every subclass; a class whose base
// has nothing to set up may leave the call out.
class Made {
  public:
    virtual ~Made() = default;
    // Set-up once the object is owned; kit::make calls it once.
    virtual void init() {}

  protected:
    // A member of every class whose init() does set-up the object cannot work without:
    //     InitCheck initCheck_{this};   // among the members
    //     initCheck_.done();            // in init(), after the base's init()
    // kit::make fails when a check is left undone.
    class InitCheck {
      public:
        explicit InitCheck(Made* owner) : owner_(*owner) { ++owner_.initsDue_; }
        InitCheck(const InitCheck&) = delete;
        InitCheck& operator=(const InitCheck&) = delete;
        void done() {
            if (!done_) --owner_.initsDue_;
            done_ = true;
        }

      private:
        Made& owner_;
        bool done_ = false;
    };

  private:
    template <typename T, typename... Args>
    friend std::shared_ptr<T> make(Args&&... args);

    // The kit's own set-up, run by make before init(), so that no subclass can skip it (a scroll
    // view's pan). For kit classes only; one that overrides it declares the override final.
    virtual void prepare() {}

    int initsDue_ = 0;
};

template <typename T, typename... Args>
std::shared_ptr<T> make(Args&&... args) {
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    if constexpr (std::is_base_of_v<Made, T>) {
        // Through the base, so that a subclass may keep its init() out of its public face.
        Made& made = *object;
        made.prepare();
        made.init();
        if (made.initsDue_ != 0)
            throw std::logic_error(std::string("kit::make<") + typeid(T).name() +
                                   ">: an init() did not call its base's init()");
    } else if constexpr (requires { object->init(); }) {
        object->init();
    }
    return object;
}

}  // namespace kit
