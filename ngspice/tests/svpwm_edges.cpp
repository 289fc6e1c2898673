// The exact switching instants of svpwm driven by the sources the edge test's netlist uses, worked
// out through the library: the gates are evaluated at the sources' own values (three sines 120
// degrees apart, a DC bus and a triangular PULSE carrier, as ngspice defines them) and every gate
// change found on a scan grid is bisected to the last representable time.
//
// Usage: korvi_svpwm_edges VOUT_MAG PWM_FREQ DEAD_TIME AMPLITUDE FREQ BUS PERIOD TSTOP [TOP]
// Prints "gate,time,level" for every edge, gate 1 to 6. Without TOP the carrier is
// PULSE(0 1 0 PERIOD/2 PERIOD/2 1f PERIOD); with it, PULSE(0 1 0 R R TOP PERIOD), R = (PERIOD - TOP)/2.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "korvi_glue.h"
#include "switching_edge.hpp"

extern "C" int cm_message_send(char* message) { return std::fprintf(stderr, "%s\n", message); }

namespace {

struct drive {
    double amplitude, freq, bus, period, rise, width;

    // PULSE(0 1 0 rise rise width period), computed as ngspice computes it: a triangle from 0 up
    // to 1 and back (ngspice reads a pulse width of 0 as the whole run).
    double carrier(double t) const {
        const double fall = rise;
        if (t > period) t -= period * std::floor(t / period);
        if (t <= 0.0 || t >= rise + width + fall) return 0.0;
        if (t >= rise && t <= rise + width) return 1.0;
        if (t < rise) return t / rise;
        return 1.0 + (0.0 - 1.0) * (t - (rise + width)) / fall;
    }

    std::array<double, KORVI_SVPWM_INPUTS> inputs(double t) const {
        auto phase = [&](double degrees) {
            return amplitude * std::sin(2.0 * M_PI * freq * t + degrees * M_PI / 180.0);
        };
        return {phase(0.0), phase(-120.0), phase(120.0), bus, carrier(t)};
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 9 && argc != 10) {
        std::fprintf(stderr, "usage: %s VOUT_MAG PWM_FREQ DEAD_TIME AMPLITUDE FREQ BUS PERIOD TSTOP [TOP]\n", argv[0]);
        return 2;
    }
    double value[9];
    for (int k = 0; k + 1 < argc; ++k) value[k] = std::strtod(argv[k + 1], nullptr);
    korvi_parameter parameters[3] = {
        {"vout_mag", nullptr, value[0]}, {"pwm_freq", nullptr, value[1]}, {"dead_time_igbt", nullptr, value[2]}};
    const char* problem = "";
    korvi_svpwm_instance* pwm = korvi_svpwm_commit("edges", parameters, 3, &problem);
    if (!pwm) {
        std::fprintf(stderr, "svpwm refused: %s\n", problem);
        return 1;
    }
    const double period = value[6];
    const drive d = argc == 10 ? drive{value[3], value[4], value[5], period, (period - value[8]) / 2.0, value[8]}
                               : drive{value[3], value[4], value[5], period, period / 2.0, 1e-15};
    const double tstop = value[7], scan = d.period / 200.0;
    auto gates_at = [&](double t) {
        std::array<double, KORVI_SVPWM_GATES> g{};
        korvi_svpwm_gates(pwm, d.inputs(t).data(), 1.0, 1, g.data());
        return g;
    };
    std::printf("gate,time,level\n");
    auto before = gates_at(0.0);
    for (long n = 1; n * scan <= tstop; ++n) {
        double t0 = (n - 1) * scan, t1 = n * scan;
        auto after = gates_at(t1);
        for (int k = 0; k < KORVI_SVPWM_GATES; ++k) {
            if (after[k] == before[k]) continue;
            korvi_ngspice::edge_bracket e =
                korvi_ngspice::bracket_change(t0, t1, 0.0, [&](double t) { return gates_at(t)[k] == before[k]; });
            std::printf("%d,%.17g,%.17g\n", k + 1, e.after, after[k]);
        }
        before = after;
    }
    korvi_svpwm_release(pwm);
    return 0;
}
