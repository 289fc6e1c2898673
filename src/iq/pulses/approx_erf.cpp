/*
 * Approximates the error function with a five-term polynomial times one exponential, working on
 * |x| and restoring the sign at the end.
 */
#include "iq/pulses/approx_erf.hpp"

#include <cmath>

#include "portable_math/portable_math.hpp"

namespace korvi::iq {

double approx_erf(double x) {
    constexpr double p = 0.3275911;
    constexpr double a1 = 0.254829592;
    constexpr double a2 = -0.284496736;
    constexpr double a3 = 1.421413741;
    constexpr double a4 = -1.453152027;
    constexpr double a5 = 1.061405429;
    const double magnitude = std::fabs(x);
    // t falls from 1 at x = 0 towards 0 for large |x|. At t = 1 the coefficients sum to
    // 0.999999999, so x = 0 gives about 1e-9 and not exactly 0.
    const double t = 1.0 / (1.0 + p * magnitude);
    // Horner form of a1 t + a2 t² + .. + a5 t⁵.
    const double polynomial = ((((a5 * t + a4) * t + a3) * t + a2) * t + a1) * t;
    const double value = 1.0 - polynomial * portable_exp(-magnitude * magnitude);
    return x < 0.0 ? -value : value;
}

}  // namespace korvi::iq
