#include "kit/graphics/PixelAllocator.h"

#include <sys/mman.h>
#include <unistd.h>

namespace kit {

namespace {

std::size_t roundedUp(std::size_t value, std::size_t unit) {
    return (value + unit - 1) / unit * unit;
}

std::size_t mappedLength(std::size_t bytes) {
    static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    return roundedUp(bytes, page);
}

}  // namespace

void* PixelMemory::allocate(std::size_t bytes) {
    if (bytes < kLargePage) return ::operator new(bytes);
    const std::size_t length = mappedLength(bytes);
    if (length > std::size_t(-1) - kLargePage) throw std::bad_alloc();
    // A large page more than needed, so that a large-page boundary lies within it; what lies before
    // that boundary and after the buffer goes back at once.
    const std::size_t reserved = length + kLargePage;
    void* mapped = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    auto* first = static_cast<std::byte*>(mapped);
    auto* start =
        reinterpret_cast<std::byte*>(roundedUp(reinterpret_cast<std::uintptr_t>(first), kLargePage));
    const std::size_t head = std::size_t(start - first), tail = reserved - head - length;
    if (head) munmap(first, head);
    if (tail) munmap(start + length, tail);
    // Only a hint: where the system has no large pages to give, the buffer is made of small ones.
    madvise(start, length, MADV_HUGEPAGE);
    return start;
}

void PixelMemory::release(void* data, std::size_t bytes) noexcept {
    if (!data) return;
    if (bytes < kLargePage) {
        ::operator delete(data);
    } else {
        munmap(data, mappedLength(bytes));
    }
}

}  // namespace kit
