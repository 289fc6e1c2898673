#include "sparse_lu.hpp"

#include <cmath>
#include <new>
#include <stdexcept>
#include <string>

namespace korvi_host {
namespace {

[[noreturn]] void fail(int status) {
    if (status == KLU_OUT_OF_MEMORY) throw std::bad_alloc();
    throw std::runtime_error("the sparse LU factorisation failed with KLU status " + std::to_string(status) +
                             (status == KLU_TOO_LARGE ? " (the circuit matrix is too large)" : ""));
}

}  // namespace

sparse_lu::sparse_lu() { klu_defaults(&common_); }

sparse_lu::~sparse_lu() {
    release_numeric();
    if (symbolic_) klu_free_symbolic(&symbolic_, &common_);
}

void sparse_lu::release_numeric() {
    if (numeric_) klu_free_numeric(&numeric_, &common_);
}

std::optional<std::size_t> sparse_lu::factor(const sparse_matrix& a) {
    if (valid_ && a.pattern_version() == analysed_version_ && a.values() == factored_values_) return std::nullopt;
    valid_ = false;
    release_numeric();
    const int n = static_cast<int>(a.size());
    if (n == 0) {
        valid_ = true;
        return std::nullopt;
    }
    // KLU takes the arrays as non-const but only reads them.
    int* starts = const_cast<int*>(a.column_start().data());
    int* rows = const_cast<int*>(a.row_index().data());
    double* values = const_cast<double*>(a.values().data());
    if (a.pattern_version() != analysed_version_) {
        if (symbolic_) klu_free_symbolic(&symbolic_, &common_);
        analysed_version_ = UINT64_MAX;
        symbolic_ = klu_analyze(n, starts, rows, &common_);
        if (!symbolic_) fail(common_.status);
        analysed_version_ = a.pattern_version();
    }
    numeric_ = klu_factor(starts, rows, values, symbolic_, &common_);
    if (!numeric_) {
        if (common_.status == KLU_SINGULAR)
            return static_cast<std::size_t>(common_.singular_col >= 0 && common_.singular_col < n ? common_.singular_col
                                                                                                  : 0);
        fail(common_.status);
    }
    // Each row is scaled to a largest entry of 1, so a pivot this small means a node without a DC
    // path or a loop of voltage sources rather than a value the circuit really has. A NaN pivot
    // is no such verdict: Newton then fails to converge at the point.
    const auto* pivots = static_cast<const double*>(numeric_->Udiag);
    for (int k = 0; k < n; ++k)
        if (std::fabs(pivots[k]) <= 1e-13) return static_cast<std::size_t>(symbolic_->Q[k]);
    factored_values_ = a.values();
    valid_ = true;
    return std::nullopt;
}

void sparse_lu::solve(std::vector<double>& b) {
    if (b.empty()) return;
    klu_solve(symbolic_, numeric_, static_cast<int>(b.size()), 1, b.data(), &common_);
}

}  // namespace korvi_host
