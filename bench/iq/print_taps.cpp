#include <cstdio>
#include <cstdlib>

#include "default_source.hpp"

// One tap per line at full precision, then the sample rate on a line of its own. Arguments nTaps and
// upfactor choose another filter set-up than the defaults.
int main(int argc, char** argv) {
    korvi::iq::bench::filter_setup setup = korvi::iq::bench::defaults;
    if (argc == 3) setup = {std::atoi(argv[1]), std::atof(argv[2])};
    for (const double tap : korvi::iq::bench::default_taps(setup)) {
        std::printf("%.17g\n", tap);
    }
    std::printf("%.17g\n", korvi::iq::bench::default_timing(setup).sample_rate);
    return 0;
}
