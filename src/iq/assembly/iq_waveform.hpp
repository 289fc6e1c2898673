#pragma once

#include <cstddef>
#include <span>

#include "iq/sample_storage.hpp"

namespace korvi::iq {

// The sampled waveform handed to the host source: sample i lies at time i × sample_period, and the
// three sequences have the same length.
struct iq_waveform {
    double sample_period = 0.0;
    sample_vector i_samples;
    sample_vector q_samples;
    sample_vector times;
};

// times[i] = i × sample_period for every sample of i_samples, the index converted to double first.
void build_time_grid(iq_waveform& waveform);

// The same grid of `count` samples into times, replacing what it held.
void build_time_grid(sample_vector& times, std::size_t count, double sample_period);

// The grid's samples first .. first + out.size() − 1 into out.
void fill_time_grid(std::span<double> out, std::size_t first, double sample_period);

}  // namespace korvi::iq
