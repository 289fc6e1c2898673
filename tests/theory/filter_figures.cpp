// Prints the figures of docs/filters.md: symbol-centre EVM of the spectra
// designs, their stopbands, the modulation index each CPM pulse gives, and what large designs cost.
#include <chrono>
#include <cstdio>
#include <string>

#include "iq/pulses/raised_cosine.hpp"
#include "iq_models/model_harness.hpp"
#include "theory/signal_measures.hpp"

namespace {

using namespace korvi_theory;
using korvi_test::model_under_test;
using korvi_test::settings;

constexpr double beta = 0.35;

// M is not given, so the four-point alphabet rests on the model's default. A rejected commit
// throws, because there would be no waveform to measure.
std::vector<complex> qpsk(double filter_choice, double taps, double upfactor) {
    model_under_test<korvi::qam_iq_source> model;
    // With Fb = 2 and two bits a symbol, T = 1, so this gives 2001 symbols. The latest start
    // below, for 257 taps and two filters, is sample 256 + 320 = 576, or symbol 72.
    model.host.stop_time = 2000;
    const settings given{{"Fb", 2.0},   {"upfactor", upfactor}, {"nTaps", taps}, {"filtChoice", filter_choice},
                         {"seed", 5.0}, {"rollOff", beta}};
    if (model.commit(given) == KORVI_NONE) throw std::runtime_error("QPSK commit rejected");
    return complex_samples(model.table("I_t"), model.table("Q_t"));
}

void print_evm() {
    std::printf("QPSK EVM at symbol centres, 8 samples per symbol, rollOff %.2f\n", beta);
    for (const double taps : {33.0, 49.0, 65.0, 129.0, 257.0}) {
        // A symmetric pulse delays by half its span, so 33 taps give 16 samples, two symbols. The
        // tap counts must be odd for this to be a whole number of samples.
        const auto delay = static_cast<std::size_t>(taps - 1) / 2;
        const double raised = qpsk_evm(qpsk(1, taps, 8), delay + 40 * 8, 8, 1900);
        const std::vector<complex> matched =
            convolve(qpsk(2, taps, 8), textbook_root_raised_cosine(static_cast<std::size_t>(taps), 8, beta));
        // The signal has passed two filters of equal length, hence twice the delay. The further 40
        // symbols of 8 samples skip the start-up transient.
        const double root = qpsk_evm(matched, 2 * delay + 40 * 8, 8, 1900);
        std::printf("  %4.0f taps: raised cosine %.3f %%, root raised cosine + matched filter %.3f %%\n", taps,
                    100 * raised, 100 * root);
    }
}

void print_stopbands() {
    std::printf("Stopband (largest response beyond (1 + rollOff) Rs/2, dB), rollOff %.2f\n", beta);
    for (const double upfactor : {8.0, 10.0}) {
        for (const std::int32_t taps : {31, 41, 65, 81, 129}) {
            double worst[2] = {0, 0};
            for (int shape = 0; shape < 2; ++shape) {
                std::vector<double> t;
                (shape == 0 ? korvi::iq::design_raised_cosine : korvi::iq::design_root_raised_cosine)(t, 1, upfactor,
                                                                                                      taps, beta);
                // Frequencies are in cycles per sample, where the symbol rate is 1 / upfactor. For
                // upfactor 8 the scan starts at 1.35 / 16 = 0.084 and runs to half the sample rate
                // in steps of 1e-4, keeping the largest response.
                for (double f = (1 + beta) / 2 / upfactor; f <= 0.5; f += 1e-4)
                    worst[shape] = std::max(worst[shape], response(t, f));
            }
            std::printf("  upfactor %2.0f, %3d taps (%.1f symbols): raised cosine %.1f dB, root %.1f dB\n", upfactor,
                        taps, taps / upfactor, decibels(worst[0]), decibels(worst[1]));
        }
    }
}

// h measured from the phase slope of a constant symbol, over the configured h.
double modulation_index_ratio(double filter_choice, double taps, double bt = 0.3) {
    model_under_test<korvi::cpm_iq_source> model;
    model.host.stop_time = 59;  // Fb = 1, M = 2: 60 symbols
    const settings given{{"M", 2.0},         {"Fb", 1.0},
                         {"upfactor", 10.0}, {"filtChoice", filter_choice},
                         {"nTaps", taps},    {"freq_deviation", 0.25},
                         {"BT", bt},         {"bitlist", std::string("#") + std::string(60, '1')}};
    // Returning 0 lets the table go on: a rejected row prints as 0.00000.
    if (model.commit(given) == KORVI_NONE) return 0;
    const std::vector<double> phase = unwrapped_phase(model.table("I_t"), model.table("Q_t"));
    // Samples 400 to 500 are ten symbols, clear of the ends of the 600-sample signal and past the
    // build-up of the longest pulse, 81 taps. Dividing by 10 and π gives h, and 0.5 is the
    // configured h = 2 × 0.25 × 1. A turn of 5π over the ten symbols therefore yields exactly 1.
    return (phase[500] - phase[400]) / 10 / std::numbers::pi / 0.5;
}

void print_modulation_indices() {
    std::printf("CPM modulation index measured / configured, upfactor 10\n");
    // Rows that leave out bt get 0.3 from the member initializer.
    const struct {
        const char* name;
        double choice, taps, bt = 0.3;
    } rows[] = {{"rectangular, nTaps 10 (1 symbol)", 4, 10},
                {"rectangular, nTaps 11", 4, 11},
                {"rectangular, nTaps 20", 4, 20},
                {"rectangular, nTaps 21", 4, 21},
                {"cosine, nTaps 11 (1 symbol)", 3, 11},
                {"cosine, nTaps 21 (2 symbols)", 3, 21},
                {"cosine, nTaps 20", 3, 20},
                {"Gaussian BT 0.3, nTaps 21 (2 symbols)", 5, 21},
                {"Gaussian BT 0.3, nTaps 31 (3 symbols)", 5, 31},
                {"Gaussian BT 0.3, nTaps 41 (4 symbols)", 5, 41},
                {"Gaussian BT 0.5, nTaps 21 (2 symbols)", 5, 21, 0.5},
                {"Gaussian BT 0.5, nTaps 31 (3 symbols)", 5, 31, 0.5},
                {"raised cosine, nTaps 31 (Ln 3)", 1, 31},
                {"raised cosine, nTaps 81 (Ln 8)", 1, 81},
                {"root raised cosine, nTaps 31 (Ln 3)", 2, 31},
                {"root raised cosine, nTaps 81 (Ln 8)", 2, 81}};
    for (const auto& r : rows) std::printf("  %-40s %.5f\n", r.name, modulation_index_ratio(r.choice, r.taps, r.bt));
}

template <class F>
double seconds(F&& work) {
    // The steady clock cannot be set back during a run. The result is elapsed time, not processor
    // time.
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void print_design_costs() {
    std::printf("Spectra design time on one core\n");
    for (const std::int32_t taps : {1001, 4096, 4097, 65537, 1 << 20}) {
        // A fresh vector for each size keeps one row from reusing the storage of the row before,
        // so allocation is part of every time.
        std::vector<double> t;
        std::printf("  %8d taps: %.3f s\n", taps,
                    seconds([&] { korvi::iq::design_raised_cosine(t, 1, 8, taps, beta); }));
    }
    // Building and destroying the model are timed along with the commit.
    const double commit = seconds([] {
        model_under_test<korvi::cpm_iq_source> model;
        model.commit({{"nTaps", static_cast<double>(1 << 20)}, {"seed", 1.0}});
    });
    std::printf("  CPM defaults with nTaps 1048576 (stop time 0): whole commit %.3f s\n", commit);
}

}  // namespace

// The first argument picks one section, and without it all four run. An unknown name prints
// nothing and still returns 0.
int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "evm") print_evm();
    if (only.empty() || only == "stopband") print_stopbands();
    if (only.empty() || only == "cpm") print_modulation_indices();
    if (only.empty() || only == "cost") print_design_costs();
    return 0;
}
