#pragma once

// The svpwm gate decision for one instance at one evaluation point. Every evaluation routine
// calls it per member and point, so it stays inline, allocation-free and stateless.
//
// The arithmetic follows a fixed operation order with truncated constants; results are meant to
// be bit-identical across machines, so do not regroup sums or products, and do not replace
// 1 / Ts by f or drop the 0 * va term (it carries a non-finite va into beta).

#include <cfloat>
#include <cmath>

#include "portable_math/portable_math.hpp"
#include "portable_math/vector_math.hpp"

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
// Past a million times the linear range every threshold lies far outside the carrier's 0 to 1, so
// the gates are those of the limit; the cap keeps an overflowing |V| / vdc out of the dwell times.
inline constexpr double largest_modulation = 1e6;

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

// Four-quadrant angle from the one-argument arctangent, given as atan_ratio = atan(beta / alpha).
// Anything the quadrant tests do not accept (the origin, or a NaN component) gives 0.
inline double svpwm_reference_angle(double alpha, double beta, double atan_ratio) noexcept {
    using svpwm_law::half_turn;
    if (alpha > 0.0) return atan_ratio;
    if (alpha < 0.0 && beta >= 0.0) return atan_ratio + half_turn;
    if (alpha < 0.0 && beta < 0.0) return atan_ratio - half_turn;
    if (alpha == 0.0 && beta > 0.0) return svpwm_law::quarter_turn;
    if (alpha == 0.0 && beta < 0.0) return -svpwm_law::quarter_turn;
    return 0.0;
}

inline double svpwm_reference_angle(double alpha, double beta) noexcept {
    return svpwm_reference_angle(alpha, beta, portable_atan(beta / alpha));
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

// What the law reports instead of a value that overflowed: the largest double of its sign, or 0 for
// NaN. Only finite values leave the law, whatever the references, bus and carrier.
inline double finite_or_saturated(double x) noexcept {
    if (x > DBL_MAX) return DBL_MAX;
    if (x < -DBL_MAX) return -DBL_MAX;
    return x == x ? x : 0.0;
}

// The law runs in three steps around its transcendental functions, so that one member can take the
// scalar calls and several members side by side the vector ones, with the same bits.
namespace svpwm_law {

// The stationary frame; answers the arctangent's argument, beta / alpha.
inline double frame(const svpwm_law_inputs& in, svpwm_law_results& r) noexcept {
    const double inv_r3 = 1.0 / std::sqrt(3.0);
    r.alpha = (two_thirds * in.va - one_third * in.vb) - one_third * in.vc;
    r.beta = (0.0 * in.va + inv_r3 * in.vb) - inv_r3 * in.vc;
    r.magnitude = std::sqrt(r.beta * r.beta + r.alpha * r.alpha);
    return r.beta / r.alpha;
}

// Angle, sector and modulation from atan(beta / alpha); writes the two sines' arguments.
inline void sector_and_modulation(const svpwm_law_inputs& in, const svpwm_period& period, double atan_ratio,
                                  svpwm_law_results& r, double sine_argument[2]) noexcept {
    r.theta = svpwm_reference_angle(r.alpha, r.beta, atan_ratio);
    r.angle_degrees = (r.theta * turns_per_radian) * degrees_per_turn;
    r.sector = svpwm_sector(r.angle_degrees);
    const bool bus_on = in.vdc > 0.0;
    double m = bus_on ? (r.magnitude * (1.0 / in.vdc)) * std::sqrt(3.0) : 0.0;
    // NaN here is 0 * inf (no reference on a bus too small to invert) or a NaN reference.
    if (!(m <= largest_modulation)) m = r.magnitude > 0.0 ? largest_modulation : 0.0;
    r.period = period.ts;
    r.mag = m * period.ts;
    // theta stays in (-P, P]; the sine's periodicity covers the negative sectors.
    const double n = r.sector;
    sine_argument[0] = n * half_turn / 3.0 - r.theta;
    sine_argument[1] = r.theta - (n - 1.0) * half_turn / 3.0;
}

// What a caller reads of the results: all of them, or the six gates alone (the routines that stamp
// the gate sources), which spares the reported values' saturation.
enum class results_read { all, gates };

// Dwell times, thresholds and gates from the two sines.
template <results_read read = results_read::all>
inline void dwell_and_gates(const svpwm_law_inputs& in, const svpwm_period& period, const double sine[2],
                            svpwm_law_results& r) noexcept {
    const double ts = period.ts;
    const double inv_ts = period.inv_ts;
    const bool bus_on = in.vdc > 0.0;
    r.ta = r.mag * sine[0];
    r.tb = r.mag * sine[1];
    r.t0 = (ts - r.ta) - r.tb;

    // Half the zero-vector time at each end of the period centres every leg's pulse.
    const double h = r.t0 * 0.5;
    const double candidate[4] = {(r.ta + r.tb) + h, r.ta + h, r.tb + h, h};
    const switch_time* const pick = odd_switch_time[static_cast<int>(r.sector) - 1];

    for (int leg = 0; leg < 3; ++leg) {
        const double x_odd = candidate[pick[leg]];
        // The even switch waits one dead time longer, which lowers its threshold by dt / Ts.
        const double x_even = x_odd + in.dead_time_igbt;
        const double q_odd = (ts - x_odd) * inv_ts;
        const double q_even = (ts - x_even) * inv_ts;
        if constexpr (read == results_read::all) {
            r.threshold[2 * leg] = finite_or_saturated(q_odd);
            r.threshold[2 * leg + 1] = finite_or_saturated(q_even);
        }
        // A NaN threshold or carrier fails both tests: that pair is off.
        r.gate[2 * leg] = bus_on && q_odd <= in.vtr ? in.vout_mag : 0.0;
        r.gate[2 * leg + 1] = bus_on && q_even > in.vtr ? in.vout_mag : 0.0;
    }
    if constexpr (read == results_read::gates) return;
    r.alpha = finite_or_saturated(r.alpha);
    r.beta = finite_or_saturated(r.beta);
    r.magnitude = finite_or_saturated(r.magnitude);
    r.theta = finite_or_saturated(r.theta);
    r.angle_degrees = finite_or_saturated(r.angle_degrees);
    r.mag = finite_or_saturated(r.mag);
    r.ta = finite_or_saturated(r.ta);
    r.tb = finite_or_saturated(r.tb);
    r.t0 = finite_or_saturated(r.t0);
}

}  // namespace svpwm_law

// With no positive bus voltage (0, negative or NaN, as on a soft start from 0) no active vector can
// be made: the modulation is 0 and all six gates are off. pwm_freq must be positive with a finite
// period (the commit refuses the rest). period must be svpwm_period_of(in.pwm_freq).
inline svpwm_law_results evaluate_svpwm_law(const svpwm_law_inputs& in, const svpwm_period& period) noexcept {
    svpwm_law_results r;
    const double ratio = svpwm_law::frame(in, r);
    double sine[2];
    svpwm_law::sector_and_modulation(in, period, portable_atan(ratio), r, sine);
    sine[0] = portable_sin(sine[0]);
    sine[1] = portable_sin(sine[1]);
    svpwm_law::dwell_and_gates(in, period, sine, r);
    return r;
}

// The members side by side evaluated at once, through the vector builds: the results of each are
// the bits evaluate_svpwm_law(in[k], period[k]) gives (with results_read::gates, only the gates are
// set). Eight fill one AVX-512 call of the arctangent (two AVX or four SSE2 calls); four measured
// slower per member.
inline constexpr int svpwm_law_block = 8;

template <svpwm_law::results_read read = svpwm_law::results_read::all>
inline void evaluate_svpwm_law_block(const svpwm_law_inputs (&in)[svpwm_law_block],
                                     const svpwm_period (&period)[svpwm_law_block],
                                     svpwm_law_results (&r)[svpwm_law_block]) noexcept {
    double atan_ratio[svpwm_law_block];
    for (int k = 0; k < svpwm_law_block; ++k) atan_ratio[k] = svpwm_law::frame(in[k], r[k]);
    portable_atan(atan_ratio, svpwm_law_block, atan_ratio);
    double sine[2 * svpwm_law_block];
    for (int k = 0; k < svpwm_law_block; ++k)
        svpwm_law::sector_and_modulation(in[k], period[k], atan_ratio[k], r[k], sine + 2 * k);
    portable_sin(sine, 2 * svpwm_law_block, sine);
    for (int k = 0; k < svpwm_law_block; ++k) svpwm_law::dwell_and_gates<read>(in[k], period[k], sine + 2 * k, r[k]);
}

inline svpwm_law_results evaluate_svpwm_law(const svpwm_law_inputs& in) noexcept {
    return evaluate_svpwm_law(in, svpwm_period_of(in.pwm_freq));
}

}  // namespace korvi
