#pragma once
// Textbook measurements on the waveforms a host receives: symbol-centre EVM, averaged periodogram,
// occupied bandwidth, a tap set's frequency response, and the CPM phase. Written from the
// definitions, not from the library's formulas.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace korvi_theory {

using complex = std::complex<double>;

inline std::vector<complex> complex_samples(const std::vector<double>& i, const std::vector<double>& q) {
    std::vector<complex> s(i.size());
    for (std::size_t n = 0; n < s.size(); ++n) s[n] = {i[n], q[n]};
    return s;
}

// Error vector magnitude of QPSK (points on the diagonals) against decisions, after the least-squares
// complex gain: sqrt(Σ|r − g d|² / Σ|g d|²). Samples at first, first + step, ..
inline double qpsk_evm(const std::vector<complex>& r, std::size_t first, std::size_t step, std::size_t count) {
    std::vector<complex> picked, decided;
    for (std::size_t k = 0; k < count; ++k) {
        const complex x = r.at(first + k * step);
        picked.push_back(x);
        decided.push_back({x.real() >= 0 ? 1.0 : -1.0, x.imag() >= 0 ? 1.0 : -1.0});
    }
    complex cross = 0;
    double norm = 0;
    for (std::size_t k = 0; k < count; ++k) {
        cross += picked[k] * std::conj(decided[k]);
        norm += std::norm(decided[k]);
    }
    const complex gain = cross / norm;
    double error = 0, reference = 0;
    for (std::size_t k = 0; k < count; ++k) {
        error += std::norm(picked[k] - gain * decided[k]);
        reference += std::norm(gain * decided[k]);
    }
    return std::sqrt(error / reference);
}

// Welch's averaged periodogram with a Hann window over non-overlapping segments, at the frequencies
// f_j = j × fs / segment for j = −segment/2 .. segment/2 − 1 (index j + segment/2).
inline std::vector<double> averaged_periodogram(const std::vector<complex>& s, std::size_t segment) {
    std::vector<double> window(segment), power(segment, 0.0);
    for (std::size_t n = 0; n < segment; ++n) window[n] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / segment);
    std::vector<complex> spectrum(segment);
    for (std::size_t start = 0; start + segment <= s.size(); start += segment) {
        for (std::size_t j = 0; j < segment; ++j) {
            const double f = (static_cast<double>(j) - segment / 2.0) / segment;  // cycles per sample
            const complex turn = std::polar(1.0, -2 * std::numbers::pi * f);
            complex sum = 0, rotation = 1;
            for (std::size_t n = 0; n < segment; ++n, rotation *= turn) sum += window[n] * s[start + n] * rotation;
            power[j] += std::norm(sum);
        }
    }
    return power;
}

// The smallest B (in bins from 0) such that |f| <= B holds `fraction` of the periodogram's power.
inline double occupied_bins(const std::vector<double>& power, double fraction) {
    const std::size_t centre = power.size() / 2;
    double total = 0;
    for (const double p : power) total += p;
    double inside = power[centre];
    for (std::size_t b = 1; b < centre; ++b) {
        inside += power[centre - b] + power[centre + b];
        if (inside >= fraction * total) return static_cast<double>(b);
    }
    return static_cast<double>(centre);
}

// |H(f)| of FIR taps, f in cycles per sample.
inline double response(const std::vector<double>& taps, double f) {
    complex sum = 0;
    for (std::size_t n = 0; n < taps.size(); ++n) sum += taps[n] * std::polar(1.0, -2 * std::numbers::pi * f * n);
    return std::abs(sum);
}

inline double decibels(double amplitude_ratio) { return 20 * std::log10(amplitude_ratio); }

// The root-raised-cosine impulse response with unit energy over one symbol of `sps` samples
// (Proakis and Salehi, Digital Communications, 5th ed., eq. 9.2-41 with its limits at t = 0 and
// t = ±T/(4β)), sampled at n − (length − 1)/2 for n = 0 .. length − 1.
inline std::vector<double> textbook_root_raised_cosine(std::size_t length, double sps, double beta) {
    const double pi = std::numbers::pi;
    std::vector<double> h(length);
    for (std::size_t n = 0; n < length; ++n) {
        const double t = (static_cast<double>(n) - (length - 1) / 2.0) / sps;  // in symbols
        if (t == 0) {
            h[n] = 1 - beta + 4 * beta / pi;
        } else if (std::fabs(std::fabs(t) - 1 / (4 * beta)) < 1e-12) {
            h[n] = beta / std::sqrt(2.0) *
                   ((1 + 2 / pi) * std::sin(pi / (4 * beta)) + (1 - 2 / pi) * std::cos(pi / (4 * beta)));
        } else {
            h[n] = (std::sin(pi * t * (1 - beta)) + 4 * beta * t * std::cos(pi * t * (1 + beta))) /
                   (pi * t * (1 - 16 * beta * beta * t * t));
        }
    }
    return h;
}

inline std::vector<complex> convolve(const std::vector<complex>& x, const std::vector<double>& h) {
    std::vector<complex> y(x.size() + h.size() - 1);
    for (std::size_t n = 0; n < x.size(); ++n)
        for (std::size_t j = 0; j < h.size(); ++j) y[n + j] += x[n] * h[j];
    return y;
}

// The phase of each sample, unwrapped.
inline std::vector<double> unwrapped_phase(const std::vector<double>& i, const std::vector<double>& q) {
    std::vector<double> phase(i.size());
    double offset = 0;
    for (std::size_t n = 0; n < i.size(); ++n) {
        const double p = std::atan2(q[n], i[n]);
        if (n > 0) {
            const double step = p + offset - phase[n - 1];
            if (step > std::numbers::pi) offset -= 2 * std::numbers::pi;
            if (step < -std::numbers::pi) offset += 2 * std::numbers::pi;
        }
        phase[n] = p + offset;
    }
    return phase;
}

}  // namespace korvi_theory
