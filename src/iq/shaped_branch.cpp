/*
 * Fills one output with upsampled symbols placed after a lead, then filters it with the taps and
 * the gain. Zero stuffing hands the whole job to one filter call, while the hold method builds its
 * samples in the output and filters them there.
 */
#include "iq/shaped_branch.hpp"

#include <algorithm>

#include "iq/fir_filter.hpp"
#include "iq/zero_stuffed_filter.hpp"

namespace korvi::iq {

void shape_branch(std::span<double> out, std::span<const double> symbols, std::size_t lead, std::size_t samples,
                  std::span<const double> taps, const waveform_timing& timing, upsampling_method method, double gain) {
    // Both ends are clamped to out, so the subtractions cannot wrap, and a lead beyond the end
    // leaves no upsampled samples.
    const std::size_t upsampled_start = std::min(lead, out.size());
    const std::size_t upsampled_end = upsampled_start + std::min(samples, out.size() - upsampled_start);
    const auto period = static_cast<std::size_t>(timing.upsampling_period);
    // The symbols that start inside the N_samp upsampled samples.
    const std::size_t used = std::min(symbols.size(), (upsampled_end - upsampled_start + period - 1) / period);

    if (method == upsampling_method::zero_stuffing) {
        filter_zero_stuffed(out, symbols.first(used), timing.upsampling_period, upsampled_start, taps, gain);
        return;
    }
    // The in-place filter reads the whole of out, so the samples before and after the held stretch
    // must be set to 0 first.
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(upsampled_start), 0.0);
    upsample_hold(out.subspan(upsampled_start, upsampled_end - upsampled_start), symbols.first(used),
                  timing.upsampling_period);
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(upsampled_end), out.end(), 0.0);
    fir_filter_in_place(out, taps, gain);
}

}  // namespace korvi::iq
