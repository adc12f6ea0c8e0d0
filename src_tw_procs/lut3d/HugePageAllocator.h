// An allocator for large tables read at random: where the system offers them, they sit on huge pages.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lut3d {

// A look-up that lands anywhere in tens of megabytes misses the address cache as well as the data caches on
// small pages; on 2 MiB pages far fewer translations cover the table. Tables smaller than a huge page are
// allocated as usual.
template <class T>
class HugePageAllocator {
public:
    using value_type = T;

    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&)
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > (static_cast<std::size_t>(-1) - kHugePage) / sizeof(T)) {
            throw std::bad_alloc();
        }
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHugePage) {
            return static_cast<T*>(::operator new(bytes));
        }
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* p = std::aligned_alloc(kHugePage, rounded);
        if (p == nullptr) {
            throw std::bad_alloc();
        }
#if defined(MADV_HUGEPAGE)
        // Only advice: without huge pages the table works the same.
        madvise(p, rounded, MADV_HUGEPAGE);
#endif
        return static_cast<T*>(p);
    }

    void deallocate(T* p, std::size_t n)
    {
        if (n * sizeof(T) < kHugePage) {
            ::operator delete(p);
        } else {
            std::free(p);
        }
    }

    template <class U>
    bool operator==(const HugePageAllocator<U>&) const
    {
        return true;
    }
    template <class U>
    bool operator!=(const HugePageAllocator<U>&) const
    {
        return false;
    }

private:
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
};

} // namespace lut3d
