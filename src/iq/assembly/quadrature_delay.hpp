#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace korvi::iq {

// D = trunc(upfactor × symFrac) samples; 0 for a negative product.
std::int32_t quadrature_delay(double upfactor, double symbol_fraction);

// PSK offset of Q against I, both outputs n + D long: I gains D trailing zeros, Q D leading zeros.
void delay_quadrature(std::vector<double>& i_out, std::vector<double>& q_out, std::span<const double> i_in,
                      std::span<const double> q_in, std::int32_t delay);

}  // namespace korvi::iq
