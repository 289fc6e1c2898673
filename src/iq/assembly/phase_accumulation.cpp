#include "iq/assembly/phase_accumulation.hpp"

#include <algorithm>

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
    // A block's steps y / fs first, side by side in vector registers while the block is in the
    // first-level cache; then the running sum, which alone has to go one sample after the other.
    constexpr std::size_t block = 256;
    for (std::size_t first = 0; first < samples.size(); first += block) {
        const std::span<double> piece = samples.subspan(first, std::min(block, samples.size() - first));
        divide_by_sample_rate(piece, sample_rate_);
        advance_by_steps(piece);
    }
}

}  // namespace korvi::iq
