#include "iq/assembly/phase_accumulation.hpp"

#include <algorithm>
#include <array>

namespace korvi::iq {

void accumulate_phase(std::span<double> samples, double sample_rate) {
    phase_accumulator(sample_rate).advance(samples);
}

void divide_by_sample_rate(std::span<double> samples, double sample_rate) {
    for (double& sample : samples) sample = sample / sample_rate;
}

void phase_accumulator::advance_by_steps(std::span<double> steps) {
    double phase = phase_;
    for (double& step : steps) {
        const double next = phase + step;
        step = phase;
        phase = next;
    }
    phase_ = phase;
}

void phase_accumulator::advance(std::span<double> samples) {
    // A block's steps y / fs first, side by side in vector registers; then the running sum, which
    // alone has to go one sample after the other. Same divisions, same additions in the same order.
    constexpr std::size_t block = 256;
    std::array<double, block> steps;
    double phase = phase_;
    for (std::size_t first = 0; first < samples.size(); first += block) {
        const std::size_t count = std::min(block, samples.size() - first);
        double* const sample = samples.data() + first;
        for (std::size_t k = 0; k < count; ++k) steps[k] = sample[k] / sample_rate_;
        for (std::size_t k = 0; k < count; ++k) {
            sample[k] = phase;
            phase = phase + steps[k];
        }
    }
    phase_ = phase;
}

}  // namespace korvi::iq
