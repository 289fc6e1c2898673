/*
 * Sums additions into a sparse matrix and keeps it in compressed columns. Each assembly runs
 * clear(), the add() calls, then finish(). clear() rewinds the call counter so that add() can
 * replay the recorded sequence, and finish() sorts again only if new entries appeared.
 */
#include "sparse_matrix.hpp"

#include <algorithm>
#include <numeric>

namespace korvi_host {

void sparse_matrix::clear() {
    std::fill(values_.begin(), values_.end(), 0.0);
    calls_ = 0;
}

void sparse_matrix::add(std::size_t row, std::size_t column, double value) {
    const std::uint64_t k = key(row, column);
    // Same entry at the same rank as last time: its position is known and the hash lookup is
    // skipped.
    if (calls_ < call_keys_.size() && call_keys_[calls_] == k) {
        values_[call_positions_[calls_++]] += value;
        return;
    }
    auto [found, inserted] = position_.try_emplace(k, values_.size());
    if (inserted) {
        values_.push_back(0.0);
        keys_.push_back(k);
        pattern_grew_ = true;
    }
    values_[found->second] += value;
    // This assembly parts from the last one here: what follows is recorded afresh.
    call_keys_.resize(calls_);
    call_positions_.resize(calls_);
    call_keys_.push_back(k);
    call_positions_.push_back(found->second);
    ++calls_;
}

void sparse_matrix::finish() {
    if (!pattern_grew_) return;
    pattern_grew_ = false;
    // Keys order by column, then row: sorting them gives the compressed order.
    std::vector<std::size_t> order(keys_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys_[a] < keys_[b]; });
    std::vector<std::size_t> moved_to(keys_.size());
    std::vector<double> values(keys_.size());
    std::vector<std::uint64_t> keys(keys_.size());
    column_start_.assign(n_ + 1, 0);
    row_index_.resize(keys_.size());
    for (std::size_t p = 0; p < order.size(); ++p) {
        const std::uint64_t k = keys_[order[p]];
        moved_to[order[p]] = p;
        values[p] = values_[order[p]];
        keys[p] = k;
        row_index_[p] = static_cast<int>(k & 0xFFFFFFFFu);
        // Counting one slot late makes the running sum yield starts: columns with 2 and 1 entries
        // give 0 2 1, then 0 2 3.
        ++column_start_[(k >> 32) + 1];
        position_[k] = p;
    }
    std::partial_sum(column_start_.begin(), column_start_.end(), column_start_.begin());
    // Recorded positions must follow the sort, or the next replay would add to the wrong entries.
    for (std::size_t& p : call_positions_) p = moved_to[p];
    values_ = std::move(values);
    keys_ = std::move(keys);
    ++pattern_version_;
}

}  // namespace korvi_host
