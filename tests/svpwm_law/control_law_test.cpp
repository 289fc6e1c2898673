#include "models/svpwm/control_law.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

namespace {

using korvi::evaluate_svpwm_law;
using korvi::svpwm_law_inputs;
using korvi::svpwm_law_results;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
const double r3 = std::sqrt(3.0);

// A unit reference at 30 degrees on a bus of 2 V, 1 kHz, 1 us dead time, 15 V gate level.
svpwm_law_inputs unit_reference_at_30(double vtr = 0.6) {
    const double deg = std::acos(-1.0) / 180.0;
    return {std::cos(30 * deg), std::cos(-90 * deg), std::cos(150 * deg), 2.0, vtr, 15.0, 1000.0, 1e-6};
}

// Equal values, NaN included.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(SvpwmLaw, UnitReferenceAt30Degrees) {
    const svpwm_law_results r = evaluate_svpwm_law(unit_reference_at_30());
    const double ts = 1e-3;
    EXPECT_NEAR(r.alpha, r3 / 2, 1e-15);
    EXPECT_NEAR(r.beta, 0.5, 1e-15);
    EXPECT_NEAR(r.magnitude, 1.0, 1e-15);
    // The truncated constants put the angle just short of 30 degrees.
    EXPECT_LT(r.angle_degrees, 30.0);
    EXPECT_GT(r.angle_degrees, 30.0 - 1e-4);
    EXPECT_EQ(r.sector, 1.0);
    EXPECT_EQ(r.period, ts);
    EXPECT_NEAR(r.mag, r3 / 2 * ts, 1e-12);
    EXPECT_NEAR(r.ta, r3 / 4 * ts, 1e-12);
    EXPECT_NEAR(r.tb, r3 / 4 * ts, 1e-12);
    EXPECT_NEAR(r.t0, (1 - r3 / 2) * ts, 1e-12);

    const double q1 = (1 - r3 / 2) / 2;
    const double expected_q[6] = {q1, q1 - 0.001, 0.5, 0.5 - 0.001, 1 - q1, 1 - q1 - 0.001};
    const double expected_g[6] = {15, 0, 15, 0, 0, 15};
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(r.threshold[k], expected_q[k], 1e-8) << "q" << k + 1;
        EXPECT_EQ(r.gate[k], expected_g[k]) << "g" << k + 1;
    }
}

// Bits from an independent evaluation in the same operation order: a regrouped sum or product,
// f in place of 1 / Ts, or a fused multiply-add changes them. Sectors 4 and 3 are where the
// grouping of n * P / 3 and (n - 1) * P / 3 shows.
TEST(SvpwmLaw, ResultsAreBitExact) {
    const struct {
        svpwm_law_inputs in;
        // alpha, beta, magnitude, theta, angle_degrees, sector, period, mag, ta, tb, t0
        double scalars[11];
        double q[6];
        double g[6];
    } cases[] = {
        {{-0.92, 0.24, 0.38, 1.9, 0.37, 12.0, 7000.0, 3e-6},
         {-0x1.a3d70a3d70a3cp-1, -0x1.4b136396e4dbcp-4, 0x1.a5dfef3b2f7dcp-1, -0x1.858c1a00a2dd4p+1,
          -0x1.5cbd977921953p+7, 4.0, 0x1.2b97d835d548ep-13, 0x1.c2128deeda0e6p-14, 0x1.6dd1a98b5f5ccp-14,
          0x1.61345ee6fe27bp-17, 0x1.7a6ef606d6e01p-15},
         {0x1.af286bd169f90p-1, 0x1.a467e8befb617p-1, 0x1.da4610c648f23p-3, 0x1.af44047c8e93ep-3, 0x1.435e50ba581c1p-3,
          0x1.185c44709dbddp-3},
         {0, 12, 12, 0, 12, 0}},
        {{-0.28, 0.37, 0.07, 1.9, 0.37, 12.0, 7000.0, 3e-6},
         {-0x1.5555555555555p-2, 0x1.62b9586ad0a22p-3, 0x1.80a9c2f611300p-2, 0x1.54c8beded58a3p+1, 0x1.3115eb2964ec2p+7,
          3.0, 0x1.2b97d835d548ep-13, 0x1.9a5fa919079d2p-15, 0x1.7a6ef6290d697p-16, 0x1.b9817477567f6p-16,
          0x1.8a3395c391978p-14},
         {0x1.579435e391abep-1, 0x1.4cd3b2d123146p-1, 0x1.50d79438dca84p-2, 0x1.3b568e13ff792p-2, 0x1.f286bca4a6c31p-2,
          0x1.dd05b67fc993fp-2},
         {0, 12, 12, 0, 0, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sector " << c.scalars[5]);
        const svpwm_law_results r = evaluate_svpwm_law(c.in);
        const double got[11] = {r.alpha, r.beta, r.magnitude, r.theta, r.angle_degrees, r.sector, r.period,
                                r.mag,   r.ta,   r.tb,        r.t0};
        for (int i = 0; i < 11; ++i) EXPECT_EQ(got[i], c.scalars[i]) << "scalar " << i;
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(r.threshold[k], c.q[k]) << "q" << k + 1;
            EXPECT_EQ(r.gate[k], c.g[k]) << "g" << k + 1;
        }
    }
}

TEST(SvpwmLaw, SectorBoundaries) {
    const auto above = [](double x) { return std::nextafter(x, inf); };
    const struct {
        double phi, sector;
    } cases[] = {
        {0.0, 6},   {above(0.0), 1},   {60.0, 1},   {above(60.0), 2},   {120.0, 2},  {above(120.0), 3},
        {180.0, 3}, {above(180.0), 6}, {-180.0, 6}, {above(-180.0), 4}, {-120.0, 4}, {above(-120.0), 5},
        {-60.0, 5}, {above(-60.0), 6}, {-0.0, 6},   {nan, 6},           {inf, 6},    {-inf, 6},
    };
    for (const auto& c : cases) EXPECT_EQ(korvi::svpwm_sector(c.phi), c.sector) << "phi " << c.phi;
}

// References on the axes, where the four-quadrant angle takes its special branches.
TEST(SvpwmLaw, AxisReferences) {
    const struct {
        const char* what;
        double va, vb, vc;
        double theta, nominal_degrees, sector;
    } cases[] = {
        {"alpha = 0, beta > 0", 0.0, 1.0, -1.0, 1.570796325, 90.0, 2},
        {"alpha = 0, beta < 0", 0.0, -1.0, 1.0, -1.570796325, -90.0, 5},
        {"alpha < 0, beta = 0", -1.0, 0.0, 0.0, 3.14159265, 180.0, 3},
        {"alpha > 0, beta = 0", 1.0, 0.0, 0.0, 0.0, 0.0, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const svpwm_law_results r = evaluate_svpwm_law({c.va, c.vb, c.vc, 2.0, 0.5, 1.0, 1000.0, 1e-6});
        EXPECT_EQ(r.theta, c.theta);
        EXPECT_EQ(r.sector, c.sector);
        // The truncated P and K leave the angle short of the axis, never past it.
        EXPECT_LE(std::fabs(r.angle_degrees), std::fabs(c.nominal_degrees));
        EXPECT_NEAR(r.angle_degrees, c.nominal_degrees, 2e-4);
    }
}

TEST(SvpwmLaw, EqualReferencesGiveOnlyZeroVectors) {
    for (const double v : {0.0, 1.0, -3.7}) {
        SCOPED_TRACE(v);
        const svpwm_law_results r = evaluate_svpwm_law({v, v, v, 2.0, 0.5, 1.0, 1000.0, 1e-6});
        EXPECT_EQ(r.alpha, 0.0);
        EXPECT_EQ(r.beta, 0.0);
        EXPECT_EQ(r.magnitude, 0.0);
        EXPECT_EQ(r.theta, 0.0);
        EXPECT_EQ(r.angle_degrees, 0.0);
        EXPECT_EQ(r.sector, 6.0);
        EXPECT_EQ(r.ta, 0.0);
        EXPECT_EQ(r.tb, 0.0);
        EXPECT_EQ(r.t0, r.period);
        for (int k = 0; k < 6; k += 2) {
            EXPECT_DOUBLE_EQ(r.threshold[k], 0.5);
            EXPECT_NEAR(r.threshold[k + 1], 0.5 - 0.001, 1e-12);
        }
    }
}

// Averaged over a period, with a carrier rising 0 to 1, leg x is on for 1 - q(x) of it. The leg
// differences must reproduce the line voltages of the reference in every sector, and the zero
// vectors must be split evenly (highest and lowest leg equally far from the period's ends).
TEST(SvpwmLaw, LegDutiesReproduceLineVoltagesInEverySector) {
    const double deg = std::acos(-1.0) / 180.0;
    const double vdc = 2.0, f = 5000.0, dt = 2e-6;
    std::set<double> sectors;
    for (int i = 0; i < 48; ++i) {
        const double angle = -180.0 + 1.0 + 7.5 * i;
        const double common = 0.3;  // a zero-sequence offset the line voltages must not see
        const double va = 0.8 * std::cos(angle * deg) + common;
        const double vb = 0.8 * std::cos((angle - 120) * deg) + common;
        const double vc = 0.8 * std::cos((angle + 120) * deg) + common;
        const svpwm_law_results r = evaluate_svpwm_law({va, vb, vc, vdc, 0.5, 1.0, f, dt});
        SCOPED_TRACE(testing::Message() << "angle " << angle << ", sector " << r.sector);
        sectors.insert(r.sector);

        const double qa = r.threshold[0], qb = r.threshold[2], qc = r.threshold[4];
        EXPECT_NEAR((qb - qa) * vdc, va - vb, 1e-7);
        EXPECT_NEAR((qc - qb) * vdc, vb - vc, 1e-7);
        EXPECT_NEAR(std::fmax(qa, std::fmax(qb, qc)) + std::fmin(qa, std::fmin(qb, qc)), 1.0, 1e-7);
        for (int k = 0; k < 6; k += 2) EXPECT_NEAR(r.threshold[k] - r.threshold[k + 1], dt * f, 1e-12);
    }
    EXPECT_EQ(sectors.size(), 6u);
}

TEST(SvpwmLaw, DeadBandTurnsBothSwitchesOfAPairOff) {
    const svpwm_law_results base = evaluate_svpwm_law(unit_reference_at_30());
    const double q1 = base.threshold[0], q2 = base.threshold[1];
    ASSERT_LT(q2, q1);
    const auto below = [](double x) { return std::nextafter(x, -inf); };
    const struct {
        double vtr, g1, g2;
    } cases[] = {
        {below(q2), 0, 15},  // before the band: only the even switch conducts
        {q2, 0, 0},         {(q1 + q2) / 2, 0, 0},
        {below(q1), 0, 0},  {q1, 15, 0},  // past the band: only the odd switch conducts
    };
    for (const auto& c : cases) {
        const svpwm_law_results r = evaluate_svpwm_law(unit_reference_at_30(c.vtr));
        EXPECT_EQ(r.gate[0], c.g1) << "vtr " << c.vtr;
        EXPECT_EQ(r.gate[1], c.g2) << "vtr " << c.vtr;
    }
}

// Sweeping the carrier across one period gives each switch its on-time: the odd switch of leg x
// Xx / Ts, its partner 1 - (Xx + dt) / Ts, and the dead time with both off.
TEST(SvpwmLaw, CarrierSweepGivesDutyCycles) {
    const double odd_duty[3] = {0.5 + r3 / 4, 0.5, 0.5 - r3 / 4};
    const double dead = 1e-6 / 1e-3;
    const int samples = 200000;
    int on[6] = {};
    for (int i = 0; i < samples; ++i) {
        const svpwm_law_results r = evaluate_svpwm_law(unit_reference_at_30((i + 0.5) / samples));
        for (int k = 0; k < 6; ++k) on[k] += r.gate[k] == 15.0;
    }
    for (int leg = 0; leg < 3; ++leg) {
        EXPECT_NEAR(on[2 * leg] / double(samples), odd_duty[leg], 2.0 / samples) << "leg " << leg;
        EXPECT_NEAR(on[2 * leg + 1] / double(samples), 1 - odd_duty[leg] - dead, 2.0 / samples) << "leg " << leg;
    }
}

// Leg a over one carrier period, sampled in time: the dead intervals (both switches off) in order,
// each with its length in seconds and whether the upper switch conducts right after it.
struct dead_interval {
    double length;
    bool upper_follows;
};
std::vector<dead_interval> dead_intervals(double (*carrier)(double phase)) {
    const int samples = 200000;
    const double ts = 1e-3;
    std::vector<int> state(samples);  // 0 lower on, 1 both off, 2 upper on
    for (int i = 0; i < samples; ++i) {
        const svpwm_law_results r = evaluate_svpwm_law(unit_reference_at_30(carrier((i + 0.5) / samples)));
        state[i] = r.gate[0] == 15.0 ? 2 : r.gate[1] == 15.0 ? 0 : 1;
    }
    std::vector<dead_interval> intervals;
    for (int i = 0; i < samples; ++i) {
        if (state[i] != 1 || state[(i + samples - 1) % samples] == 1) continue;
        int length = 0;
        while (state[(i + length) % samples] == 1) ++length;
        intervals.push_back({length * ts / samples, state[(i + length) % samples] == 2});
    }
    return intervals;
}

// With a rising 0 -> 1 sawtooth both switches change together at the carrier reset, so the whole
// dead time lies before the upper switch's turn-on; a symmetric triangle crosses the band twice
// and gives each edge half of it. Both edges get dt with a triangle and dead_time_igbt = 2 dt.
TEST(SvpwmLaw, SawtoothDelaysTheUpperTurnOnOnlyTriangleSplitsTheDeadTime) {
    const double dt = 1e-6, step = 1e-3 / 200000;
    const std::vector<dead_interval> sawtooth = dead_intervals([](double phase) { return phase; });
    ASSERT_EQ(sawtooth.size(), 1u);
    EXPECT_NEAR(sawtooth[0].length, dt, 2 * step);
    EXPECT_TRUE(sawtooth[0].upper_follows);
    const std::vector<dead_interval> triangle =
        dead_intervals([](double phase) { return phase < 0.5 ? 2 * phase : 2 - 2 * phase; });
    ASSERT_EQ(triangle.size(), 2u);
    EXPECT_NE(triangle[0].upper_follows, triangle[1].upper_follows);
    for (const dead_interval& d : triangle) EXPECT_NEAR(d.length, dt / 2, 2 * step);
}

// A new instance's dead time is the whole 1 ms period: every even threshold sits one below its
// partner, so no carrier value in 0..1 turns an even switch on.
TEST(SvpwmLaw, NewInstanceDefaultsKeepEvenSwitchesOff) {
    const svpwm_law_inputs unit = unit_reference_at_30();
    const double references[][4] = {{unit.va, unit.vb, unit.vc, 2.0}, {0.2, 0.2, 0.2, 2.0}, {-0.92, 0.24, 0.38, 1.9}};
    for (const auto& ref : references) {
        svpwm_law_inputs in{ref[0], ref[1], ref[2], ref[3], 0.0, 1.0, 1000.0, 0.001};
        for (int i = 0; i <= 100; ++i) {
            in.vtr = i / 100.0;
            const svpwm_law_results r = evaluate_svpwm_law(in);
            for (int k = 0; k < 6; k += 2) {
                EXPECT_NEAR(r.threshold[k + 1], r.threshold[k] - 1.0, 1e-9);
                EXPECT_EQ(r.gate[k + 1], 0.0) << "vtr " << in.vtr << ", g" << k + 2;
            }
        }
    }
}

// A bus that is not positive (0, a soft start from 0, a reversed sense, NaN) can make no active
// vector: all six gates are off, there is no modulation and the period is all zero vector.
TEST(SvpwmLaw, NoPositiveBusTurnsEveryGateOff) {
    for (const double vdc : {0.0, -0.0, -400.0, -DBL_MIN, -inf, nan}) {
        for (const double vtr : {0.0, 0.6, 1.0}) {
            SCOPED_TRACE(testing::Message() << "vdc " << vdc << ", vtr " << vtr);
            svpwm_law_inputs in = unit_reference_at_30(vtr);
            in.vdc = vdc;
            const svpwm_law_results r = evaluate_svpwm_law(in);
            for (int k = 0; k < 6; ++k) EXPECT_EQ(r.gate[k], 0.0) << "g" << k + 1;
            EXPECT_EQ(r.mag, 0.0);
            EXPECT_EQ(r.ta, 0.0);
            EXPECT_EQ(r.tb, 0.0);
            EXPECT_EQ(r.t0, r.period);
            EXPECT_NEAR(r.alpha, r3 / 2, 1e-15);  // the reference is still reported
        }
    }
}

// Every result is finite and every gate 0 or Von over a sweep of extreme references, buses and
// carriers, with the carrier exactly at its ends; the gates are off whenever the bus is not positive.
TEST(SvpwmLaw, ExtremeInputsGiveFiniteResults) {
    const double references[] = {0.0, 1.0, 1e6, 1e160, 1e300, DBL_MAX, -DBL_MAX, inf, -inf};
    const double buses[] = {0.0, -0.0, -2.0, 4.9e-324, 1e-300, 2.0, 1e300, DBL_MAX, inf, -inf, nan};
    const double carriers[] = {0.0, 1.0, -0.0, 0.5, -1e300, 1e300, inf, -inf, nan};
    const struct {
        double pwm_freq, dead_time;
    } parameters[] = {{1000.0, 1e-6}, {1000.0, 0.0}, {1e-300, 1e300}, {DBL_MAX, DBL_MAX}, {6e-309, 1e-6}};
    int all_off = 0, some_on = 0;
    for (const auto& p : parameters)
        for (const double a : references)
            for (const double vdc : buses)
                for (const double vtr : carriers) {
                    // Three phases of one amplitude, one of them reversed, and each alone.
                    const svpwm_law_inputs cases[] = {{a, -a, 0.5 * a, vdc, vtr, 15.0, p.pwm_freq, p.dead_time},
                                                      {a, 0.0, 0.0, vdc, vtr, 15.0, p.pwm_freq, p.dead_time},
                                                      {0.0, a, -a, vdc, vtr, 15.0, p.pwm_freq, p.dead_time}};
                    for (const svpwm_law_inputs& in : cases) {
                        const svpwm_law_results r = evaluate_svpwm_law(in);
                        const double scalars[] = {r.alpha,  r.beta,   r.magnitude, r.theta, r.angle_degrees,
                                                  r.sector, r.period, r.mag,       r.ta,    r.tb,
                                                  r.t0};
                        bool finite = true, levels = true, on = false;
                        for (const double x : scalars) finite = finite && std::isfinite(x);
                        for (int k = 0; k < 6; ++k) {
                            finite = finite && std::isfinite(r.threshold[k]);
                            levels = levels && (r.gate[k] == 0.0 || r.gate[k] == 15.0);
                            on = on || r.gate[k] != 0.0;
                        }
                        ASSERT_TRUE(finite && levels)
                            << "va " << in.va << ", vb " << in.vb << ", vc " << in.vc << ", vdc " << vdc << ", vtr "
                            << vtr << ", f " << p.pwm_freq << ", dt " << p.dead_time;
                        if (!(vdc > 0.0)) {
                            ASSERT_FALSE(on) << "vdc " << vdc;
                        }
                        ++(on ? some_on : all_off);
                    }
                }
    // The sweep is not vacuous: the positive buses switch gates on.
    EXPECT_GT(some_on, 0);
    EXPECT_GT(all_off, 0);
}

// Past the modulation cap the thresholds lie far outside the carrier's range and the legs follow
// the reference's direction (the limit of a growing reference), not a NaN.
TEST(SvpwmLaw, HugeReferenceSaturatesTheModulation) {
    svpwm_law_inputs in = unit_reference_at_30(0.5);
    const svpwm_law_results unit = evaluate_svpwm_law(in);
    for (const double scale : {1e7, 1e200}) {
        SCOPED_TRACE(scale);
        svpwm_law_inputs big = in;
        big.va *= scale;
        big.vb *= scale;
        big.vc *= scale;
        const svpwm_law_results r = evaluate_svpwm_law(big);
        EXPECT_EQ(r.sector, unit.sector);
        EXPECT_EQ(r.mag, korvi::svpwm_law::largest_modulation * r.period);
        // At 30 degrees phase a leads, phase c lags: the upper a switch on, the upper c switch off.
        EXPECT_EQ(r.gate[0], 15.0);
        EXPECT_EQ(r.gate[4], 0.0);
        EXPECT_EQ(r.gate[5], 15.0);
    }
}

// A non-finite reference reaches both components (beta through its 0 * va term); a NaN
// component then fails every quadrant test and the angle falls back to 0. What is reported is
// saturated: an infinity as the largest double of its sign, a NaN as 0.
TEST(SvpwmLaw, NonFiniteReferences) {
    const struct {
        double va, vb, vc;
        double alpha, beta, theta;
    } cases[] = {
        {inf, 0.0, 0.0, DBL_MAX, 0.0, 0.0},
        {0.0, inf, inf, -DBL_MAX, 0.0, 0.0},
        {nan, 0.0, 0.0, 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.va << ", " << c.vb << ", " << c.vc);
        const svpwm_law_results r = evaluate_svpwm_law({c.va, c.vb, c.vc, 2.0, 0.5, 1.0, 1000.0, 1e-6});
        EXPECT_PRED2(same, r.alpha, c.alpha);
        EXPECT_PRED2(same, r.beta, c.beta);
        EXPECT_PRED2(same, r.theta, c.theta);
        EXPECT_EQ(r.sector, 6.0);
    }
    EXPECT_EQ(korvi::svpwm_reference_angle(0.0, nan), 0.0);
}

// A block of members side by side through each vector build gives the scalar law's bits, whichever
// lane a member takes, on ordinary, zero-bus, non-finite and huge inputs.
class SvpwmLawSideBySide : public testing::TestWithParam<korvi::vector_build> {
protected:
    void SetUp() override {
        if (!korvi::force_vector_build(GetParam())) GTEST_SKIP() << "this CPU does not run the build";
    }
    void TearDown() override { korvi::force_vector_build(korvi::detected_vector_build()); }
};

TEST_P(SvpwmLawSideBySide, GivesTheScalarBitsInEveryLane) {
    std::vector<svpwm_law_inputs> pool;
    for (int step = 0; step < 40; ++step) {
        const double angle = -3.2 + 0.161 * step;
        pool.push_back({0.9 * std::cos(angle), 0.9 * std::cos(angle - 2.0943951), 0.9 * std::cos(angle + 2.0943951),
                        1.5 + 0.01 * step, 0.025 * step, 15.0, 1000.0 + 37.0 * step, 1e-6});
    }
    for (const double bad : {0.0, -1.0, nan, inf, 1e300}) {
        pool.push_back({bad, 0.2, -0.3, 2.0, 0.5, 15.0, 1000.0, 1e-6});
        pool.push_back({0.4, -0.2, -0.2, bad, 0.5, 15.0, 1000.0, 1e-6});
        pool.push_back({0.4, -0.2, -0.2, 2.0, bad, 15.0, 1000.0, 1e-6});
    }
    const auto same_bits = [](const svpwm_law_results& a, const svpwm_law_results& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    for (size_t first = 0; first < pool.size(); ++first) {
        svpwm_law_inputs in[korvi::svpwm_law_block];
        korvi::svpwm_period period[korvi::svpwm_law_block];
        for (int k = 0; k < korvi::svpwm_law_block; ++k) {
            in[k] = pool[(first + k) % pool.size()];
            period[k] = korvi::svpwm_period_of(in[k].pwm_freq);
        }
        svpwm_law_results side_by_side[korvi::svpwm_law_block];
        korvi::evaluate_svpwm_law_block(in, period, side_by_side);
        for (int k = 0; k < korvi::svpwm_law_block; ++k)
            EXPECT_TRUE(same_bits(side_by_side[k], evaluate_svpwm_law(in[k])))
                << "member " << first + k << " lane " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(each, SvpwmLawSideBySide,
                         testing::Values(korvi::vector_build::sse2, korvi::vector_build::avx,
                                         korvi::vector_build::avx512),
                         [](const auto& test) { return std::string(korvi::vector_build_name(test.param)); });

}  // namespace
