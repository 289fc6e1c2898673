#pragma once
// This test program's global operator new refuses any single request above a limit while an
// allocation_limit is alive, so an allocation failure can be had without exhausting the machine.
#include <cstddef>

namespace korvi_test {

class allocation_limit {
public:
    explicit allocation_limit(std::size_t largest_request);
    ~allocation_limit();
    allocation_limit(const allocation_limit&) = delete;
    allocation_limit& operator=(const allocation_limit&) = delete;
};

}  // namespace korvi_test
