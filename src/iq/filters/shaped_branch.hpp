#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "iq/assembly/waveform_timing.hpp"
#include "iq/filters/upsampling.hpp"
#include "iq/filters/zero_stuffed_filter.hpp"

namespace korvi::iq {

// One branch of a waveform, upsampled and filtered straight into out, with no upsampled copy: its
// out.size() samples made of `lead` zeros, the `samples` upsampled symbols and zeros to the end, all
// filtered and multiplied by gain. Up to fft_filter_threshold taps per output, zero stuffing goes
// through the polyphase form and holding through the in-place direct form, both exactly the direct
// form's result; above it both go through the FFT form, within its rounding.
void shape_branch(std::span<double> out, std::span<const double> symbols, std::size_t lead, std::size_t samples,
                  std::span<const double> taps, const waveform_timing& timing, upsampling_method method, double gain);

// shape_branch's polyphase form for a branch of symbol_count symbols, to fill the branch's samples in
// pieces, on several threads, from windows of its symbols, with the same bits; nothing where
// shape_branch takes another form.
std::optional<zero_stuffed_filter> branch_in_pieces(std::size_t length, std::size_t symbol_count, std::size_t lead,
                                                    std::size_t samples, std::span<const double> taps,
                                                    const waveform_timing& timing, upsampling_method method,
                                                    double gain);

}  // namespace korvi::iq
