/*
 * Reads M, FB and UPFACTOR back from a committed source, with 4, 1 and 1 in place of values the
 * batch cannot give, and leaves the arithmetic to the client layer.
 */
#include "iq_timing.hpp"

namespace korvi_host {

iq_timing timing_of(const committed_instance& source) {
    auto read = [&](const char* key, double fallback) {
        return source.batch->read_real(source.id, key).value_or(fallback);
    };
    return korvi::client::iq_timing_of(read("M", 4.0), read("FB", 1.0), read("UPFACTOR", 1.0));
}

}  // namespace korvi_host
