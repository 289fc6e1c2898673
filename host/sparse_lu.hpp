// Sparse LU factorisation of the Newton Jacobian with KLU, the factorisation made for circuit
// matrices: memory and time grow with the entries, not with the square of the unknowns.
#pragma once

#include <klu.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sparse_matrix.hpp"

namespace korvi_host {

class sparse_lu {
public:
    sparse_lu();
    sparse_lu(const sparse_lu&) = delete;
    sparse_lu& operator=(const sparse_lu&) = delete;
    ~sparse_lu();

    // Factors `a` unless it equals the matrix factored last time; the transient analysis of a
    // circuit whose Jacobian does not change then costs one factorisation in all. Answers the
    // column that has no usable pivot when the matrix is singular. Throws std::bad_alloc when
    // KLU runs out of memory, std::runtime_error when it fails otherwise.
    std::optional<std::size_t> factor(const sparse_matrix& a);
    // Solves in place with the last factorisation.
    void solve(std::vector<double>& b);
    // The most memory KLU has held for this object's factors.
    std::size_t peak_bytes() const { return common_.mempeak; }

private:
    void release_numeric();

    klu_common common_{};
    klu_symbolic* symbolic_ = nullptr;
    klu_numeric* numeric_ = nullptr;
    std::uint64_t analysed_version_ = UINT64_MAX;
    std::vector<double> factored_values_;
    bool valid_ = false;
};

}  // namespace korvi_host
