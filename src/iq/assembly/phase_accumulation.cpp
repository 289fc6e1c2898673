#include "iq/assembly/phase_accumulation.hpp"

namespace korvi::iq {

void accumulate_phase(std::span<double> samples, double sample_rate) {
    double phase = 0.0;
    for (double& sample : samples) {
        const double frequency = sample;
        sample = phase;
        phase = phase + frequency / sample_rate;
    }
}

}  // namespace korvi::iq
