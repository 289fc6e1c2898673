// Figures of the library's pulse designs that a user cannot see in the waveform alone, computed
// from the parameters with the designs' own formulas: the interference a raised-cosine spectrum
// leaves at the symbol centres, and the modulation index a CPM frequency pulse really gives.
// Pure functions over plain numbers; the advice checks build their warnings on them.
#pragma once

#include <optional>
#include <vector>

namespace korvi::client {

// The raised-cosine (root: root-raised-cosine) spectrum design of `taps` taps at `samples_per_symbol`
// samples per symbol, sampled in frequency and inverted: taps symmetric about (taps - 1) / 2 that
// sum to 1. The symbol period is 1.
std::vector<double> spectrum_pulse(int taps, double samples_per_symbol, double roll_off, bool root);

// The textbook root-raised-cosine impulse response over `taps` samples, centred, summing to 1: the
// matched filter a receiver applies.
std::vector<double> textbook_root_raised_cosine(int taps, double samples_per_symbol, double roll_off);

// Error vector magnitude at the symbol centres from the pulse alone (no noise), as a fraction:
// the RMS of the responses one and more symbols away from the centre over the centre's, for
// symbols of equal power. Raised cosine: read at tap (taps - 1) / 2, rounded down; root raised
// cosine: after the textbook matched filter of the same length, read at taps - 1. `samples_per_symbol`
// must be a whole number.
double spectrum_interference(int taps, int samples_per_symbol, double roll_off, bool root);

// The first tap count L * samples_per_symbol + 1 whose interference is below `limit`, L whole
// symbols from `shortest_symbols` up to `longest_symbols`, one at a time and, beyond 8 symbols, an
// eighth of L at a time; empty when none is.
std::optional<int> taps_for_interference(int samples_per_symbol, double roll_off, bool root, double limit,
                                         int shortest_symbols, int longest_symbols);

// What a CPM source's frequency pulse makes of the modulation index: the phase a symbol of
// amplitude a turns is (ratio) * h * pi * a, that is twice the pulse's area. `filter` is the CPM
// filtChoice (1, 2 spectra, 3 cosine, 4 rectangular, 5 Gaussian); `normalised` says the spectra
// are scaled by their peak and length (the random bit source). Empty for a design the library
// refuses (a pulse shorter than a symbol).
struct cpm_pulse {
    int filter = 4;
    int taps = 1;
    double symbol_period = 1.0;  // s
    double upfactor = 1.0;       // samples per symbol, as given
    double roll_off = 0.0;       // choices 1 and 2
    double bt = 0.3;             // choice 5
    bool normalised = false;
};
std::optional<double> cpm_index_ratio(const cpm_pulse& pulse);

}  // namespace korvi::client
