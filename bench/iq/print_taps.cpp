#include <cstdio>

#include "default_source.hpp"

// One tap per line at full precision, then the sample rate on a line of its own.
int main() {
    for (const double tap : korvi::iq::bench::default_taps()) {
        std::printf("%.17g\n", tap);
    }
    std::printf("%.17g\n", korvi::iq::bench::default_timing().sample_rate);
    return 0;
}
