#pragma once

#include <span>

namespace korvi::iq {

// Turns the scaled frequency samples y into the CPM phase, in place: φ[0] = 0 and
// φ[i] = φ[i − 1] + y[i − 1] / fs, so the last y is never used.
void accumulate_phase(std::span<double> samples, double sample_rate);

// y / fs in place: the steps of the sum, which need not wait for one another.
void divide_by_sample_rate(std::span<double> samples, double sample_rate);

// The same sum in pieces: each call turns the samples that follow the previous call's, so that a
// piece can be turned as soon as its frequencies are ready and read as soon as it is turned.
class phase_accumulator {
public:
    explicit phase_accumulator(double sample_rate) : sample_rate_(sample_rate) {}
    void advance(std::span<double> samples);
    // The same from steps that divide_by_sample_rate has made: the additions alone, for the thread
    // that sums while others divide.
    void advance_by_steps(std::span<double> steps);

private:
    double sample_rate_;
    double phase_ = 0.0;
};

}  // namespace korvi::iq
