// Newton iterations on an mna_system at one analysis point.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "mna_system.hpp"
#include "sparse_lu.hpp"
#include "sparse_matrix.hpp"

namespace korvi_host {

class analysis_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct newton_settings {
    int max_iterations = 100;
    double reltol = 1e-6;
    double vntol = 1e-6;   // volts
    double abstol = 1e-9;  // amperes
};

class newton_solver {
public:
    explicit newton_solver(const mna_system& system, newton_settings settings = {});

    // Iterates from `solution` until the update is within tolerance; answers the iteration count.
    // Throws analysis_error naming the analysis point when it does not converge or the matrix is
    // singular.
    int solve(std::vector<double>& solution, const point_context& at);

private:
    const mna_system& system_;
    newton_settings settings_;
    sparse_lu lu_;
    sparse_matrix jacobian_;
    std::vector<double> residual_;
};

// "t = 1e-06 s" or "lambda = 0.5" for messages.
std::string describe_point(const point_context& at);

}  // namespace korvi_host
