/*
 * Turns the offset between the branches into whole samples and applies it by zero padding.
 */
#include "iq/assembly/quadrature_delay.hpp"

#include <algorithm>

namespace korvi::iq {

std::int32_t quadrature_delay(double upfactor, double symbol_fraction) {
    const double delay = upfactor * symbol_fraction;
    // 5 × 0.5 = 2.5 gives 2; a product below 1 or NaN gives 0, and the upper bound keeps the cast
    // within int32.
    return delay >= 1.0 ? static_cast<std::int32_t>(std::min(delay, 2147483647.0)) : 0;
}

void delay_quadrature(std::vector<double>& i_out, std::vector<double>& q_out, std::span<const double> i_in,
                      std::span<const double> q_in, std::int32_t delay) {
    const auto lead = static_cast<std::size_t>(std::max(delay, 0));
    i_out.assign(i_in.size() + lead, 0.0);
    std::copy(i_in.begin(), i_in.end(), i_out.begin());
    q_out.assign(q_in.size() + lead, 0.0);
    std::copy(q_in.begin(), q_in.end(), q_out.begin() + static_cast<std::ptrdiff_t>(lead));
}

}  // namespace korvi::iq
