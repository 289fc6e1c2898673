/*
 * Solves the circuit equations at one analysis point by repeated linearisation. Each pass
 * assembles the Jacobian and the residual at the present x, factors the matrix and adds the solved
 * update to x in place, so a failed solve leaves x at its last iterate. Matrix, factors and
 * residual are members reused from call to call.
 */
#include "newton_solver.hpp"

#include <cmath>
#include <sstream>

namespace korvi_host {

std::string describe_point(const point_context& at) {
    std::ostringstream text;
    if (at.transient)
        text << "t = " << at.time << " s";
    else
        text << "the operating point, lambda = " << at.lambda;
    return text.str();
}

newton_solver::newton_solver(const mna_system& system, newton_settings settings)
    : system_(system), settings_(settings), jacobian_(system.solution_size() - 1) {}

int newton_solver::solve(std::vector<double>& x, const point_context& at) {
    for (int iteration = 1; iteration <= settings_.max_iterations; ++iteration) {
        system_.assemble(x, at, jacobian_, residual_);
        // A column comes back only for a singular matrix. The matrix leaves out entry 0 of x, so
        // column 4 is unknown 5 in the system's numbering.
        if (auto column = lu_.factor(jacobian_)) {
            throw analysis_error("singular circuit matrix at " + describe_point(at) + ": " + system_.name(*column + 1) +
                                 " is not determined (a node without a DC path, or a loop of voltage sources)");
        }
        // The update solves J * dx = -residual, and the solve overwrites residual_ with dx.
        for (double& r : residual_) r = -r;
        lu_.solve(residual_);
        bool converged = true;
        for (std::size_t k = 0; k < residual_.size(); ++k) {
            std::size_t s = k + 1;
            double before = x[s];
            x[s] += residual_[k];
            double absolute = system_.is_current(s) ? settings_.abstol : settings_.vntol;
            double limit = settings_.reltol * std::fmax(std::fabs(before), std::fabs(x[s])) + absolute;
            // The negated comparison makes a NaN update count as not converged. With the default
            // settings an unknown voltage near 5 V may move by 1e-6 * 5 + 1e-6 = 6e-6 V.
            if (!(std::fabs(residual_[k]) <= limit)) converged = false;
        }
        if (converged) return iteration;
    }
    std::ostringstream text;
    text << "Newton iterations did not converge at " << describe_point(at) << " after " << settings_.max_iterations
         << " iterations";
    throw analysis_error(text.str());
}

}  // namespace korvi_host
