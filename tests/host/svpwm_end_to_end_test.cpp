// korvi-host with svpwm: gate duty cycles against the dwell times of the control law, the dead
// band, the outputs, and the continuation sweep of the operating point.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <numbers>
#include <sstream>

#include "host_run.hpp"

namespace korvi_host_test {
namespace {

struct modulator_case {
    const char* name;
    double angle_degrees;  // of a unit reference, the centre of its sector
    double sector;
    double dead_time;
    // X1, X3, X5 of the control law over Ts, in units of: full = (ta + tb + h), half = (tb + h), zero = h.
    char x[3];
};

// A unit reference on a 2 V bus has modulation index sqrt(3)/2; at a sector's centre ta = tb, so
// ta + tb + h, tb + h and h are 1/2 + sqrt(3)/4, 1/2 and 1/2 - sqrt(3)/4 of the period.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

double fraction(char x) {
    double quarter_root3 = std::sqrt(3.0) / 4.0;
    return x == 'f' ? 0.5 + quarter_root3 : x == 'h' ? 0.5 : 0.5 - quarter_root3;
}

const modulator_case cases[] = {
    {"Xs1", 30.0, 1.0, 10e-6, {'f', 'h', 'z'}},
    {"Xs3", 150.0, 3.0, 10e-6, {'z', 'f', 'h'}},
    {"Xs5", 270.0, 5.0, 20e-6, {'h', 'z', 'f'}},  // another dead time: a run of its own
};

// Three modulators with constant references on one 1 kHz sawtooth carrier.
std::string netlist() {
    std::ostringstream n;
    n << "three svpwm instances\nVbus bus 0 dc 2\nVcar car 0 saw(0 1 1k)\n";
    for (const modulator_case& c : cases) {
        std::string p = c.name;
        double phi = c.angle_degrees * std::numbers::pi / 180.0;
        double third = 2.0 * std::numbers::pi / 3.0;
        n.precision(17);
        n << "Va" << p << " a" << p << " 0 dc " << std::cos(phi) << "\n"
          << "Vb" << p << " b" << p << " 0 dc " << std::cos(phi - third) << "\n"
          << "Vc" << p << " c" << p << " 0 dc " << std::cos(phi + third) << "\n"
          << p << " a" << p << " 0 b" << p << " 0 c" << p << " 0 bus 0";
        for (int k = 1; k <= 6; ++k) n << " " << p << "g" << k << " 0";
        n << " car 0 svpwm vout_mag=15 pwm_freq=1k dead_time_igbt=" << c.dead_time << "\n";
        for (int k = 1; k <= 6; ++k) n << "R" << p << "g" << k << " " << p << "g" << k << " 0 1k\n";
    }
    n << ".tran 1u 3m\n.op\n.print";
    for (const modulator_case& c : cases) {
        for (int k = 1; k <= 6; ++k) n << " v(" << c.name << "g" << k << ")";
        n << " " << c.name << ":sector_out " << c.name << ":t_a_out";
    }
    n << "\n";
    return n.str();
}

TEST(SvpwmEndToEnd, GatesFollowTheDwellTimesWithADeadBand) {
    host_run run = run_korvi_host("svpwm", netlist());
    ASSERT_EQ(run.status, 0) << run.output;
    csv_columns tran = run.csv("tran.csv");
    const double ts = 1e-3, on = 7.5, tolerance = 3e-3;
    // The second carrier period: samples 1000 to 1999 of the 1 us grid.
    auto share = [&](auto&& condition) {
        int count = 0;
        for (std::size_t i = 1000; i < 2000; ++i) count += condition(i) ? 1 : 0;
        return count / 1000.0;
    };
    for (const modulator_case& c : cases) {
        // Node names are folded to lower case; output columns keep the instance name as written.
        std::string g = "v(" + lower(c.name) + "g";
        EXPECT_EQ(tran.at(std::string(c.name) + ":sector_out")[1500], c.sector) << c.name;
        EXPECT_NEAR(tran.at(std::string(c.name) + ":t_a_out")[1500], std::sqrt(3.0) / 4.0 * ts, 1e-9) << c.name;
        for (int pair = 0; pair < 3; ++pair) {
            const auto& odd = tran.at(g + std::to_string(2 * pair + 1) + ")");
            const auto& even = tran.at(g + std::to_string(2 * pair + 2) + ")");
            double x = fraction(c.x[pair]);
            EXPECT_NEAR(share([&](std::size_t i) { return odd[i] > on; }), x, tolerance)
                << c.name << " switch " << 2 * pair + 1;
            EXPECT_NEAR(share([&](std::size_t i) { return even[i] > on; }), 1.0 - x - c.dead_time / ts, tolerance)
                << c.name << " switch " << 2 * pair + 2;
            EXPECT_EQ(share([&](std::size_t i) { return odd[i] > on && even[i] > on; }), 0.0) << c.name;
            EXPECT_NEAR(share([&](std::size_t i) { return odd[i] < on && even[i] < on; }), c.dead_time / ts, tolerance)
                << c.name << " pair " << pair;
        }
    }
}

TEST(SvpwmEndToEnd, OperatingPointRampsTheGatesWithLambda) {
    host_run run = run_korvi_host("svpwm_op", netlist());
    ASSERT_EQ(run.status, 0) << run.output;
    csv_columns op = run.csv("op.csv");
    ASSERT_EQ(op["lambda"].size(), 11u);
    // At t = 0 the carrier is 0 V: every odd switch is off and its partner on.
    const auto& g2 = op.at("v(xs1g2)");
    for (std::size_t k = 0; k < g2.size(); ++k) {
        EXPECT_NEAR(g2[k], 15.0 * op.at("lambda")[k], 1e-9);
        EXPECT_NEAR(op.at("v(xs1g1)")[k], 0.0, 1e-9);
    }
}

}  // namespace
}  // namespace korvi_host_test
