#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace kit {

// Memory for pictures' pixels. A buffer of kLargePage or more (a full-screen picture) starts on a
// large-page boundary and asks the system for large pages: its first touch then costs a few page faults
// instead of one per 4 KiB page (hundreds for a full-screen picture). It is mapped at its own size, so it
// holds no more memory than asked, and goes back to the system when freed. Smaller buffers come from the
// ordinary allocator.
struct PixelMemory {
    static constexpr std::size_t kLargePage = std::size_t(2) << 20;

    static void* allocate(std::size_t bytes);
    static void release(void* data, std::size_t bytes) noexcept;
};

template <class T>
struct PixelAllocator {
    using value_type = T;

    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) {}

    T* allocate(std::size_t count) {
        if (count > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(PixelMemory::allocate(count * sizeof(T)));
    }
    void deallocate(T* data, std::size_t count) noexcept { PixelMemory::release(data, count * sizeof(T)); }

    template <class U>
    bool operator==(const PixelAllocator<U>&) const {
        return true;
    }
};

// Premultiplied ARGB32 pixels, as pictures and frames keep them.
using Pixels = std::vector<std::uint32_t, PixelAllocator<std::uint32_t>>;

}  // namespace kit
