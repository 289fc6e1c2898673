#pragma once

namespace korvi::iq {

// Error function after Abramowitz and Stegun 7.1.26; absolute error below 1.5e-7.
double approx_erf(double x);

}  // namespace korvi::iq
