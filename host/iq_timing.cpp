#include "iq_timing.hpp"

#include <cmath>

namespace korvi_host {

iq_timing timing_of(const committed_instance& source) {
    auto read = [&](const char* key, double fallback) {
        return source.batch->read_real(source.id, key).value_or(fallback);
    };
    double bits = std::ceil(std::log(read("M", 4.0)) / std::log(2.0));
    double fb = read("FB", 1.0);
    return {bits, fb / bits, fb * read("UPFACTOR", 1.0) / bits};
}

}  // namespace korvi_host
