#pragma once
// The allocator of a batch's stores that grow with its instances. A store of a huge page or more is
// placed on huge-page boundaries and advised onto huge pages: a batch of 10^5 instances otherwise
// spends a third of its commit time in first-touch page faults. It stays an advice: where the kernel
// ignores it, only the time changes.
#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace korvi {

template <class T>
struct huge_page_allocator {
    using value_type = T;

    huge_page_allocator() = default;
    template <class U>
    huge_page_allocator(const huge_page_allocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < huge_page) return static_cast<T*>(::operator new(bytes));
        // Whole huge pages, so the advice reaches only memory of this store.
        const std::size_t whole = (bytes + huge_page - 1) & ~(huge_page - 1);
        void* start = ::operator new (whole, std::align_val_t{huge_page});
        madvise(start, whole, MADV_HUGEPAGE);
        return static_cast<T*>(start);
    }

    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) < huge_page) return ::operator delete(p);
        ::operator delete (p, std::align_val_t{huge_page});
    }

    friend bool operator==(const huge_page_allocator&, const huge_page_allocator&) = default;

private:
    static constexpr std::size_t huge_page = std::size_t{2} << 20;
};

}  // namespace korvi
