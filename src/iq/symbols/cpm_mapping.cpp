/*
 * Supplies symbol amplitudes from one of three sources: stored indices, a random draw, or
 * amplitudes that already exist. The constructor used fixes the source, and read serves any block
 * from it without changing the object. The whole sequence is obtained by running read over
 * successive chunks, unless it was given whole.
 */
#include "iq/symbols/cpm_mapping.hpp"

#include <algorithm>
#include <array>

#include "iq/sample_storage.hpp"

namespace korvi::iq {

namespace {

// Index 0 .. 3 of a 4-point alphabet gives −3, −1, 1, 3. The index becomes a double before it is
// doubled, so large indices do not wrap.
double amplitude(std::uint32_t m, double alphabet_size) { return 2.0 * static_cast<double>(m) - alphabet_size + 1.0; }

void map_into(std::span<const std::uint32_t> indices, double alphabet_size, double* out) {
    for (const std::uint32_t m : indices) *out++ = amplitude(m, alphabet_size);
}

}  // namespace

std::vector<double> map_cpm_symbols(std::span<const std::uint32_t> indices, double alphabet_size) {
    std::vector<double> amplitudes;
    reserve_samples(amplitudes, indices.size());
    for (const std::uint32_t m : indices) amplitudes.push_back(amplitude(m, alphabet_size));
    return amplitudes;
}

cpm_amplitudes::cpm_amplitudes(std::span<const std::uint32_t> indices, double alphabet_size)
    : size_(indices.size()), alphabet_size_(alphabet_size), indices_(indices) {}

cpm_amplitudes::cpm_amplitudes(const symbol_draw& draw, std::size_t count, double alphabet_size)
    : size_(count), alphabet_size_(alphabet_size), draw_(&draw) {}

// The flag, not the span, marks this source, so an empty set of amplitudes is still recognised as
// given.
cpm_amplitudes::cpm_amplitudes(std::span<const double> amplitudes)
    : size_(amplitudes.size()), amplitudes_(amplitudes), given_(true) {}

void cpm_amplitudes::read(std::size_t first, std::span<double> out) const {
    if (!draw_) {
        if (given_) {
            std::copy_n(amplitudes_.begin() + static_cast<std::ptrdiff_t>(first), out.size(), out.begin());
        } else {
            map_into(indices_.subspan(first, out.size()), alphabet_size_, out.data());
        }
        return;
    }
    // Indices pass through a fixed buffer on the stack: 1200 symbols are drawn as 512, 512 and
    // 176.
    std::array<std::uint32_t, append_chunk> indices;
    for (std::size_t at = 0; at < out.size(); at += indices.size()) {
        const std::span<std::uint32_t> chunk(indices.data(), std::min(indices.size(), out.size() - at));
        // The draw is asked by position in the whole waveform, not in this block.
        draw_->fill(first + at, chunk);
        map_into(chunk, alphabet_size_, out.data() + at);
    }
}

// The result points either at the given amplitudes, leaving storage untouched, or into storage,
// and is then valid only until storage is changed or destroyed.
std::span<const double> cpm_amplitudes::all(std::vector<double>& storage) const {
    if (given_) return amplitudes_;
    // Once storage is empty, positions counted from the first appended sample equal symbol
    // numbers, as read expects.
    storage.clear();
    append_in_chunks(storage, size_, [this](std::span<double> chunk, std::size_t first) { read(first, chunk); });
    return storage;
}

}  // namespace korvi::iq
