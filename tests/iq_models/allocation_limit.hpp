#pragma once
// This test program's global operator new refuses any single request above a limit while an
// allocation_limit is alive, so an allocation failure can be had without exhausting the machine, and
// tracks the bytes held through new while an allocation_tally is alive.
#include <cstddef>

namespace korvi_test {

class allocation_limit {
public:
    explicit allocation_limit(std::size_t largest_request);
    ~allocation_limit();
    allocation_limit(const allocation_limit&) = delete;
    allocation_limit& operator=(const allocation_limit&) = delete;
};

// The most bytes held at once, counted from zero at construction: memory allocated before and freed
// during the tally lowers the count below zero rather than hiding what was added.
class allocation_tally {
public:
    allocation_tally();
    ~allocation_tally();
    allocation_tally(const allocation_tally&) = delete;
    allocation_tally& operator=(const allocation_tally&) = delete;

    std::ptrdiff_t peak_bytes() const;
};

}  // namespace korvi_test
