#include "dense_lu.hpp"

#include <cmath>
#include <utility>

namespace korvi_host {

std::optional<std::size_t> lu_solver::factor(const dense_matrix& a) {
    if (valid_ && a == original_) return std::nullopt;
    valid_ = false;
    original_ = a;
    lu_ = a;
    std::size_t n = a.size();
    pivot_.resize(n);
    double scale = 0.0;
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t c = 0; c < n; ++c) scale = std::fmax(scale, std::fabs(a(r, c)));
    // Pivots this much smaller than the largest entry mean a node without a DC path or a loop of
    // voltage sources rather than a value the circuit really has.
    double tiny = (scale > 0.0 ? scale : 1.0) * 1e-13;
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t best = k;
        for (std::size_t r = k + 1; r < n; ++r)
            if (std::fabs(lu_(r, k)) > std::fabs(lu_(best, k))) best = r;
        if (std::fabs(lu_(best, k)) <= tiny) return k;
        pivot_[k] = best;
        if (best != k)
            for (std::size_t c = 0; c < n; ++c) std::swap(lu_(k, c), lu_(best, c));
        for (std::size_t r = k + 1; r < n; ++r) {
            double factor = lu_(r, k) / lu_(k, k);
            lu_(r, k) = factor;
            if (factor == 0.0) continue;
            for (std::size_t c = k + 1; c < n; ++c) lu_(r, c) -= factor * lu_(k, c);
        }
    }
    valid_ = true;
    return std::nullopt;
}

void lu_solver::solve(std::vector<double>& b) const {
    std::size_t n = lu_.size();
    // Whole rows were swapped during the factorisation, so the permutation comes first.
    for (std::size_t k = 0; k < n; ++k) std::swap(b[k], b[pivot_[k]]);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t r = k + 1; r < n; ++r) b[r] -= lu_(r, k) * b[k];
    for (std::size_t k = n; k-- > 0;) {
        for (std::size_t c = k + 1; c < n; ++c) b[k] -= lu_(k, c) * b[c];
        b[k] /= lu_(k, k);
    }
}

}  // namespace korvi_host
