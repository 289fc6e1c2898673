/*
 * Clips a branch's lead and symbols to its length, then picks how to filter it. shape_branch first
 * asks branch_in_pieces for a polyphase filter, which computes the outputs straight from the
 * symbols. Without one, it lays the upsampled samples out in the output itself and filters them
 * there.
 */
#include "iq/filters/shaped_branch.hpp"

#include <algorithm>

#include "iq/filters/fft_filter.hpp"
#include "iq/filters/filter_form.hpp"
#include "iq/filters/fir_filter.hpp"
#include "iq/filters/zero_stuffed_filter.hpp"

namespace korvi::iq {

namespace {

// Where the upsampled symbols lie among a branch's `length` samples.
struct upsampled_part {
    std::size_t start;
    std::size_t count;
    std::size_t used_symbols;  // the symbols that start inside the part
};

// Clamps the part to the branch and rounds the symbol count up, as a cut symbol still counts:
// length 10, lead 3, samples 12 and period 4 give start 3, count 7 and at most 2 symbols. The
// division needs a period of at least 1.
upsampled_part part_of(std::size_t length, std::size_t symbols, std::size_t lead, std::size_t samples,
                       std::int32_t upsampling_period) {
    const std::size_t start = std::min(lead, length);
    const std::size_t count = std::min(samples, length - start);
    const auto period = static_cast<std::size_t>(upsampling_period);
    return {start, count, std::min(symbols, (count + period - 1) / period)};
}

}  // namespace

std::optional<zero_stuffed_filter> branch_in_pieces(std::size_t length, std::size_t symbol_count, std::size_t lead,
                                                    std::size_t samples, std::span<const double> taps,
                                                    const waveform_timing& timing, upsampling_method method,
                                                    double gain) {
    if (method != upsampling_method::zero_stuffing ||
        choose_filter_form(taps.size(), method, timing.upsampling_period) == filter_form::fft)
        return std::nullopt;
    const upsampled_part part = part_of(length, symbol_count, lead, samples, timing.upsampling_period);
    // The filter may keep a pointer to taps, so they must outlive it. Passing used_symbols is
    // enough to apply the cut at `samples`: later symbols count as absent.
    return std::optional<zero_stuffed_filter>(std::in_place, part.used_symbols, timing.upsampling_period, part.start,
                                              taps, gain);
}

void shape_branch(std::span<double> out, std::span<const double> symbols, std::size_t lead, std::size_t samples,
                  std::span<const double> taps, const waveform_timing& timing, upsampling_method method, double gain) {
    const std::size_t length = out.size();
    if (const auto pieces = branch_in_pieces(length, symbols.size(), lead, samples, taps, timing, method, gain)) {
        pieces->fill(out.data(), 0, length, {symbols, 0});
        return;
    }
    const upsampled_part part = part_of(length, symbols.size(), lead, samples, timing.upsampling_period);
    // Zero stuffing gets here only for the FFT form, so the direct form sees only held symbols.
    const bool by_fft = choose_filter_form(taps.size(), method, timing.upsampling_period) == filter_form::fft;
    std::fill_n(out.begin(), part.start, 0.0);
    (method == upsampling_method::hold ? upsample_hold_into : upsample_zero_stuff_into)(
        out.subspan(part.start, part.count), symbols.first(part.used_symbols), timing.upsampling_period);
    // The three writes together cover all of out, whose old contents would otherwise be filtered
    // too. The filter then runs past the part, where the last symbols' responses die away.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(part.start + part.count), out.end(), 0.0);
    (by_fft ? fft_filter_in_place : fir_filter_in_place)(out, taps, gain);
}

}  // namespace korvi::iq
