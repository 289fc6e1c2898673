#include "iq/filters/shaped_branch.hpp"

#include <algorithm>

#include "iq/filters/fft_filter.hpp"
#include "iq/filters/filter_form.hpp"
#include "iq/filters/fir_filter.hpp"
#include "iq/filters/zero_stuffed_filter.hpp"
#include "iq/sample_storage.hpp"

namespace korvi::iq {

void shape_branch(std::vector<double>& out, std::size_t length, std::span<const double> symbols, std::size_t lead,
                  std::size_t samples, std::span<const double> taps, const waveform_timing& timing,
                  upsampling_method method, double gain) {
    const std::size_t upsampled_start = std::min(lead, length);
    const std::size_t upsampled_count = std::min(samples, length - upsampled_start);
    const auto period = static_cast<std::size_t>(timing.upsampling_period);
    // The symbols that start inside the upsampled samples.
    const std::size_t used = std::min(symbols.size(), (upsampled_count + period - 1) / period);

    const bool by_fft = choose_filter_form(taps.size(), method, timing.upsampling_period) == filter_form::fft;

    out.clear();
    reserve_samples(out, length);
    if (method == upsampling_method::zero_stuffing && !by_fft) {
        filter_zero_stuffed(out, length, symbols.first(used), timing.upsampling_period, upsampled_start, taps, gain);
        return;
    }
    out.insert(out.end(), upsampled_start, 0.0);
    (method == upsampling_method::hold ? upsample_hold : upsample_zero_stuff)(
        out, symbols.first(used), timing.upsampling_period, upsampled_count);
    out.insert(out.end(), length - out.size(), 0.0);
    (by_fft ? fft_filter_in_place : fir_filter_in_place)(out, taps, gain);
}

}  // namespace korvi::iq
