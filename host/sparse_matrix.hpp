// The Newton Jacobian in compressed-column form, assembled entry by entry. The pattern is learnt
// from the additions themselves: an assembly that adds the same entries in the same order as the
// last one (every assembly of a circuit but the first) finds each entry's place without a search,
// and a new entry only widens the pattern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace korvi_host {

class sparse_matrix {
public:
    explicit sparse_matrix(std::size_t n = 0) : n_(n) {}
    std::size_t size() const { return n_; }

    // Zeroes every value and starts a new assembly; the pattern stays.
    void clear();
    void add(std::size_t row, std::size_t column, double value);
    // Brings newly added entries into the compressed columns; call once an assembly is complete.
    void finish();

    // Compressed columns, valid after finish(): rows of column c are row_index[column_start[c]]
    // up to column_start[c + 1].
    const std::vector<int>& column_start() const { return column_start_; }
    const std::vector<int>& row_index() const { return row_index_; }
    const std::vector<double>& values() const { return values_; }
    // Changes whenever finish() changed the pattern.
    std::uint64_t pattern_version() const { return pattern_version_; }

private:
    static std::uint64_t key(std::size_t row, std::size_t column) {
        return (static_cast<std::uint64_t>(column) << 32) | static_cast<std::uint64_t>(row);
    }

    std::size_t n_;
    std::vector<int> column_start_;
    std::vector<int> row_index_;
    std::vector<double> values_;       // compressed entries, then entries not yet brought in
    std::vector<std::uint64_t> keys_;  // of each entry of values_
    bool pattern_grew_ = false;
    std::unordered_map<std::uint64_t, std::size_t> position_;  // of every entry in values_
    // The entry each addition of the last assembly went to, by the addition's rank.
    std::vector<std::uint64_t> call_keys_;
    std::vector<std::size_t> call_positions_;
    std::size_t calls_ = 0;
    std::uint64_t pattern_version_ = 0;
};

}  // namespace korvi_host
