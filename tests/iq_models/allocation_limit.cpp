// Kept apart from the tests, so that no caller sees malloc and free behind new and delete.
#include "iq_models/allocation_limit.hpp"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

std::atomic<std::size_t> largest_allowed{std::numeric_limits<std::size_t>::max()};

}  // namespace

void* operator new(std::size_t size) {
    if (size > largest_allowed) throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace korvi_test {

allocation_limit::allocation_limit(std::size_t largest_request) { largest_allowed = largest_request; }

allocation_limit::~allocation_limit() { largest_allowed = std::numeric_limits<std::size_t>::max(); }

}  // namespace korvi_test
