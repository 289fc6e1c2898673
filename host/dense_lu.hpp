// Dense LU factorisation with partial pivoting: the circuits here have a few dozen unknowns.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace korvi_host {

class dense_matrix {
public:
    explicit dense_matrix(std::size_t n = 0) : n_(n), values_(n * n, 0.0) {}
    std::size_t size() const { return n_; }
    double& operator()(std::size_t row, std::size_t column) { return values_[row * n_ + column]; }
    double operator()(std::size_t row, std::size_t column) const { return values_[row * n_ + column]; }
    void clear() { values_.assign(values_.size(), 0.0); }
    bool operator==(const dense_matrix&) const = default;

private:
    std::size_t n_;
    std::vector<double> values_;
};

class lu_solver {
public:
    // Factors `a` unless it equals the matrix factored last time; the transient analysis of a
    // circuit whose Jacobian does not change then costs one factorisation in all. Answers the
    // column that has no usable pivot when the matrix is singular.
    std::optional<std::size_t> factor(const dense_matrix& a);
    // Solves in place with the last factorisation.
    void solve(std::vector<double>& b) const;

private:
    dense_matrix original_;
    dense_matrix lu_;
    std::vector<std::size_t> pivot_;
    bool valid_ = false;
};

}  // namespace korvi_host
