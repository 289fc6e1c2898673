#pragma once
// The set-up road every I/Q source takes after its own validation: the symbol count from the host's
// stop time, the symbols from the bit file, the bit list or the seeded random source, and at the end
// the hand-off of the finished waveform to the host's source.
#include <cstdint>
#include <optional>
#include <vector>

#include "iq/assembly/iq_waveform.hpp"
#include "iq/assembly/waveform_timing.hpp"
#include "iq/bits/random_symbols.hpp"
#include "iq/diagnostic.hpp"
#include "korvi/host_interface.hpp"
#include "korvi/parameters/model_parameter_tables.hpp"

namespace korvi {

struct iq_symbol_source {
    std::vector<uint32_t> indices;        // one symbol index per symbol, 0 .. M - 1, unless drawn lazily
    std::optional<iq::symbol_draw> draw;  // the random symbols, when left to be drawn where needed
    std::size_t symbol_count = 0;
    iq::waveform_timing timing;
};

// Reports a failure at severity 4 and answers nothing when the symbols cannot be had (a stop time or
// a bit text whose symbol or sample count does not fit a 32-bit count, a refused bit file, or a
// waveform larger than the machine's memory). May write bitlist and seed back. With draw_lazily the
// random symbols come as a draw, not as indices.
std::optional<iq_symbol_source> obtain_symbols(host_interface& host, iq_bit_parameters& bits,
                                               const iq_shaping_parameters& shaping, bool draw_lazily = false);

// A filter design or normalisation that could not produce taps: severity 4, instance rejected.
uint32_t reject_design(host_interface& host, const iq::diagnostic& reason);

// The threads a large synthesis may use: as many as the host announced through callback 36.
inline int synthesis_threads(const host_interface& host) { return static_cast<int>(host.per_thread_slots().size()); }

// Hands the waveform to a new host "vsiq_source" instance; answers the set-up's success.
uint32_t hand_off(host_interface& host, const iq_pass_through_parameters& parameters, const iq::iq_waveform& waveform);

}  // namespace korvi
