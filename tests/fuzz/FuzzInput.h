#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A fuzzer's input read front to back as the choices of a run; past its end every byte is 0.
class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}
    bool empty() const { return rest_.empty(); }
    std::uint8_t byte() {
        if (rest_.empty()) return 0;
        auto b = static_cast<std::uint8_t>(rest_[0]);
        rest_.remove_prefix(1);
        return b;
    }
    std::string bytes(std::size_t n) {
        std::string out(rest_.substr(0, n));
        rest_.remove_prefix(out.size());
        return out;
    }

  private:
    std::string_view rest_;
};
