/*
 * Computes a source's voltage at a given time and checks its arguments beforehand. at() chooses
 * the formula by kind and reads args by position without a bounds check, so a waveform has to pass
 * waveform_problem first. No state is kept between calls, so times may be asked for in any order.
 */
#include "source_waveform.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvi_host {
namespace {

double arg_or(const std::vector<double>& args, std::size_t i, double fallback) {
    return i < args.size() ? args[i] : fallback;
}

// Position inside the current period, 0 <= phase < 1.
double period_phase(double t, double freq) {
    // floor, unlike truncation, keeps the phase in range for negative times: -0.25 cycles gives
    // 0.75.
    double cycles = t * freq;
    return cycles - std::floor(cycles);
}

double sine(const std::vector<double>& a, double t) {
    double vo = a[0], va = a[1], freq = a[2];
    double td = arg_or(a, 3, 0.0), theta = arg_or(a, 4, 0.0), phase = arg_or(a, 5, 0.0);
    double two_pi = 2.0 * std::numbers::pi;
    // Until the delay ends the output rests at the value the sine starts from, so there is no jump
    // at td.
    if (t < td) return vo + va * std::sin(two_pi * phase / 360.0);
    double tau = t - td;
    return vo + va * std::exp(-tau * theta) * std::sin(two_pi * (freq * tau + phase / 360.0));
}

double piecewise_linear(const std::vector<double>& a, double t) {
    std::size_t points = a.size() / 2;
    if (t <= a[0]) return a[1];
    for (std::size_t k = 1; k < points; ++k) {
        double t1 = a[2 * k];
        // Two points at the same time make a step, and the earlier value holds at that instant: 0
        // 0 1 0 1 5 gives 0 at t = 1 and 5 just after.
        if (t <= t1) {
            double t0 = a[2 * k - 2], v0 = a[2 * k - 1], v1 = a[2 * k + 1];
            return t1 == t0 ? v1 : v0 + (v1 - v0) * (t - t0) / (t1 - t0);
        }
    }
    return a[2 * points - 1];
}

}  // namespace

double source_waveform::at(double t) const {
    switch (kind) {
        case shape::dc: return args[0];
        case shape::sin: return sine(args, t);
        case shape::saw: return args[0] + (args[1] - args[0]) * period_phase(t, args[2]);
        case shape::tri: {
            double p = period_phase(t, args[2]);
            // Peaks at mid-period: phases 0.25 and 0.75 both give 0.5, and phase 0.5 gives 1.
            double rise = p < 0.5 ? 2.0 * p : 2.0 - 2.0 * p;
            return args[0] + (args[1] - args[0]) * rise;
        }
        case shape::pwl: return piecewise_linear(args, t);
    }
    return 0.0;
}

std::string waveform_problem(const source_waveform& wave) {
    std::size_t n = wave.args.size();
    switch (wave.kind) {
        case source_waveform::shape::dc: return n == 1 ? "" : "a dc source takes one value";
        case source_waveform::shape::sin: return (n >= 3 && n <= 6) ? "" : "sin takes VO VA FREQ [TD [THETA [PHASE]]]";
        case source_waveform::shape::saw:
        case source_waveform::shape::tri:
            if (n != 3) return "saw and tri take V1 V2 FREQ";
            return wave.args[2] > 0.0 ? "" : "the frequency of saw and tri must be positive";
        case source_waveform::shape::pwl:
            if (n < 2 || n % 2 != 0) return "pwl takes pairs of time and value";
            for (std::size_t k = 2; k < n; k += 2) {
                // Equal times pass, which is what allows steps.
                if (wave.args[k] < wave.args[k - 2]) return "pwl times must not decrease";
            }
            return "";
    }
    return "";
}

}  // namespace korvi_host
