#pragma once

// The svpwm gate decision for one instance at one evaluation point. Every evaluation routine
// calls it per member and point, so it stays inline, allocation-free and stateless.
//
// The arithmetic follows a fixed operation order with truncated constants; results are meant to
// be bit-identical across machines, so do not regroup sums or products, and do not replace
// 1 / Ts by f or drop the 0 * va term (it carries a non-finite va into beta).

#include <cmath>

#include "portable_math/portable_math.hpp"

namespace korvi {

struct svpwm_law_inputs {
    double va, vb, vc;      // phase references, differential
    double vdc;             // bus voltage
    double vtr;             // carrier voltage
    double vout_mag;        // gate level of a switch that is on
    double pwm_freq;        // f; the period is 1 / f
    double dead_time_igbt;  // dt
};

struct svpwm_law_results {
    double alpha, beta;  // stationary-frame components
    double magnitude;    // |(alpha, beta)|
    double theta;        // reference angle in radians, between -P and P
    double angle_degrees;
    double sector;        // 1.0 to 6.0
    double period;        // Ts
    double mag;           // modulation index times Ts
    double ta, tb;        // dwell times of the two active vectors
    double t0;            // total zero-vector time
    double threshold[6];  // q1..q6, fractions of the period
    double gate[6];       // g1..g6, each 0 or vout_mag
};

namespace svpwm_law {

// pi enters only through this truncated value, so angles fall just short of 90 and 180 degrees.
inline constexpr double half_turn = 3.14159265;
inline constexpr double quarter_turn = 1.570796325;
inline constexpr double turns_per_radian = 0.15915482422145438;  // nearest double to 1 / 6.28319
inline constexpr double degrees_per_turn = 360.0;
inline constexpr double one_third = 1.0 / 3.0;
inline constexpr double two_thirds = 2.0 / 3.0;

// Which of the per-sector candidate times each odd switch (1, 3, 5) is on for.
enum switch_time : unsigned char { active_both, active_a, active_b, zero_only };
inline constexpr switch_time odd_switch_time[6][3] = {
    {active_both, active_b, zero_only},  // sector 1
    {active_a, active_both, zero_only},  // sector 2
    {zero_only, active_both, active_b},  // sector 3
    {zero_only, active_a, active_both},  // sector 4
    {active_b, zero_only, active_both},  // sector 5
    {active_both, zero_only, active_a},  // sector 6
};

}  // namespace svpwm_law

// Four-quadrant angle from the one-argument arctangent. Anything the quadrant tests do not
// accept (the origin, or a NaN component) gives 0.
inline double svpwm_reference_angle(double alpha, double beta) noexcept {
    using svpwm_law::half_turn;
    if (alpha > 0.0) return portable_atan(beta / alpha);
    if (alpha < 0.0 && beta >= 0.0) return portable_atan(beta / alpha) + half_turn;
    if (alpha < 0.0 && beta < 0.0) return portable_atan(beta / alpha) - half_turn;
    if (alpha == 0.0 && beta > 0.0) return svpwm_law::quarter_turn;
    if (alpha == 0.0 && beta < 0.0) return -svpwm_law::quarter_turn;
    return 0.0;
}

// Sector 1..6 of an angle in degrees; sector 6 also takes every angle outside (-180, 180] and NaN.
inline double svpwm_sector(double angle_degrees) noexcept {
    const double phi = angle_degrees;
    if (phi > 0.0 && phi <= 60.0) return 1.0;
    if (phi > 60.0 && phi <= 120.0) return 2.0;
    if (phi > 120.0 && phi <= 180.0) return 3.0;
    if (phi > -180.0 && phi <= -120.0) return 4.0;
    if (phi > -120.0 && phi <= -60.0) return 5.0;
    return 6.0;
}

// The PWM period and its reciprocal depend on pwm_freq alone, so the routines work them out once per
// run instead of once per member; the values are the same doubles either way.
struct svpwm_period {
    double ts;
    double inv_ts;
};

inline svpwm_period svpwm_period_of(double pwm_freq) noexcept {
    const double ts = 1.0 / pwm_freq;
    return {ts, 1.0 / ts};
}

// No guards: a zero bus voltage or frequency makes the times and thresholds non-finite, and the
// gate comparisons then decide as IEEE comparisons do (NaN leaves odd switches on, even off).
// period must be svpwm_period_of(in.pwm_freq).
inline svpwm_law_results evaluate_svpwm_law(const svpwm_law_inputs& in, const svpwm_period& period) noexcept {
    using namespace svpwm_law;
    const double r3 = std::sqrt(3.0);
    const double inv_r3 = 1.0 / r3;

    svpwm_law_results r;
    r.alpha = (two_thirds * in.va - one_third * in.vb) - one_third * in.vc;
    r.beta = (0.0 * in.va + inv_r3 * in.vb) - inv_r3 * in.vc;
    r.magnitude = std::sqrt(r.beta * r.beta + r.alpha * r.alpha);
    r.theta = svpwm_reference_angle(r.alpha, r.beta);
    r.angle_degrees = (r.theta * turns_per_radian) * degrees_per_turn;
    r.sector = svpwm_sector(r.angle_degrees);

    const double ts = period.ts;
    const double inv_ts = period.inv_ts;
    const double m = (r.magnitude * (1.0 / in.vdc)) * r3;
    r.period = ts;
    r.mag = m * ts;

    // theta stays in (-P, P]; the sine's periodicity covers the negative sectors.
    const double n = r.sector;
    r.ta = r.mag * portable_sin(n * half_turn / 3.0 - r.theta);
    r.tb = r.mag * portable_sin(r.theta - (n - 1.0) * half_turn / 3.0);
    r.t0 = (ts - r.ta) - r.tb;

    // Half the zero-vector time at each end of the period centres every leg's pulse.
    const double h = r.t0 * 0.5;
    const double candidate[4] = {(r.ta + r.tb) + h, r.ta + h, r.tb + h, h};
    const switch_time* const pick = odd_switch_time[static_cast<int>(n) - 1];

    for (int leg = 0; leg < 3; ++leg) {
        const double x_odd = candidate[pick[leg]];
        // The even switch waits one dead time longer, which lowers its threshold by dt / Ts.
        const double x_even = x_odd + in.dead_time_igbt;
        const double q_odd = (ts - x_odd) * inv_ts;
        const double q_even = (ts - x_even) * inv_ts;
        r.threshold[2 * leg] = q_odd;
        r.threshold[2 * leg + 1] = q_even;
        r.gate[2 * leg] = q_odd > in.vtr ? 0.0 : in.vout_mag;
        r.gate[2 * leg + 1] = q_even > in.vtr ? in.vout_mag : 0.0;
    }
    return r;
}

inline svpwm_law_results evaluate_svpwm_law(const svpwm_law_inputs& in) noexcept {
    return evaluate_svpwm_law(in, svpwm_period_of(in.pwm_freq));
}

}  // namespace korvi
