// svpwm evaluated at extreme terminal voltages: instances with any parameters the commit accepts,
// every member's 22 node voltages, lambda and time drawn from finite extremes (zero and negative
// buses, huge and tiny references, the carrier at exactly 0 and 1), every kind that writes. Every
// written value must be finite (NaN included), except a branch value g * lambda + (v(tn) - v(t))
// whose terms could overflow for the gate level: that is the host's arithmetic, not the law's.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "fuzz_bytes.hpp"
#include "host_calls.hpp"
#include "support/svpwm_frames.hpp"

namespace korvi_fuzz {
namespace {

using korvi_test::svpwm_member;

constexpr uint32_t rows = 6;
constexpr uint32_t max_members = 6;

const double extremes[] = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           0.5,
                           2.0,
                           -2.0,
                           1e-300,
                           -1e-300,
                           1e300,
                           -1e300,
                           1e154,
                           -1e154,
                           1e6,
                           1e-9,
                           4.9e-324,
                           -4.9e-324,
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min(),
                           0.999999999999,
                           1.0000000000001,
                           600.0};

double finite_value(fuzz_bytes& in) {
    const uint8_t pick = in.byte();
    if (pick < 200) return extremes[pick % std::size(extremes)];
    const double any = in.real();
    return std::isfinite(any) ? any : 0.0;
}

// Whether row k's branch value g * lambda + (v(tn) - v(t)) can overflow for a gate level up to
// largest_gate.
bool may_overflow(const svpwm_member& m, uint32_t k, double largest_gate) {
    const double difference = m.v[9 + 2 * k] - m.v[8 + 2 * k];
    return !std::isfinite(std::fabs(largest_gate * m.lambda) + std::fabs(difference));
}

void check(const char* what, uint32_t kind, size_t entry, double value, bool overflows = false) {
    if (std::isfinite(value) || overflows) return;
    std::fprintf(stderr, "svpwm kind %u wrote %g as %s entry %zu\n", kind, value, what, entry);
    std::abort();
}

}  // namespace
}  // namespace korvi_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvi_fuzz;
    fuzz_bytes in(data, size);
    const host_calls& c = calls();
    fuzz_batch batch("svpwm");
    const uint32_t card = c.commit_model(c.new_model(batch.handle));
    const uint32_t wanted = 1 + in.byte() % max_members;
    uint32_t members = 0;
    double largest_gate = 1.0;  // the largest |vout_mag| of a committed instance
    for (uint32_t m = 0; m < wanted; ++m) {
        uint32_t model = card;
        void* modifier = c.new_instance(batch.handle, &model);
        double gate = 1.0;
        for (const char* name : {"vout_mag", "pwm_freq", "dead_time_igbt"})
            if (in.byte() & 1) {
                const double value = finite_value(in);
                c.set_real(modifier, name, value);
                if (name[0] == 'v') gate = value;
            }
        if (c.commit_instance(modifier) != KORVI_NONE) {
            ++members;
            largest_gate = std::max(largest_gate, std::fabs(gate));
        }
    }
    c.notify(batch.handle, KORVI_EVENT_BREAK_DOWN, "");
    host().messages.clear();
    if (members == 0) return 0;
    for (uint32_t id = 0; id < members; ++id)
        if (in.byte() & 1) c.request_output(batch.handle, &id);

    std::vector<svpwm_member> inputs(members);
    for (svpwm_member& m : inputs) {
        for (double& v : m.v) v = finite_value(in);
        m.lambda = finite_value(in);
        m.time = finite_value(in);
    }
    for (const uint32_t kind : {0u, 1u, 2u, 3u, 4u, 5u, 13u, 14u}) {
        korvi_test::svpwm_single_point frame(inputs);
        frame.evaluate(c.evaluation_routine(batch.handle, kind), batch.handle);
        for (uint32_t e = 0; e < rows * members; ++e) {
            check("branch value", kind, e, frame.stamps[KORVI_STAMP_VALUES][e],
                  may_overflow(inputs[e / rows], e % rows, largest_gate));
            check("lambda derivative", kind, e, frame.stamps[KORVI_STAMP_UNKNOWN_DERIVATIVES][e]);
        }
        for (size_t e = 0; e < frame.stamps[KORVI_STAMP_NODE_DERIVATIVES].size(); ++e)
            check("node derivative", kind, e, frame.stamps[KORVI_STAMP_NODE_DERIVATIVES][e]);
        for (size_t e = 0; e < frame.outputs.size(); ++e) check("output", kind, e, frame.outputs[e]);
    }
    // The multi-point routine at two points: each member's inputs, then another member's.
    std::vector<std::vector<svpwm_member>> points_of(members);
    for (uint32_t m = 0; m < members; ++m) points_of[m] = {inputs[m], inputs[members - 1 - m]};
    korvi_test::svpwm_multi_point frame(points_of, 2);
    frame.evaluate(c.evaluation_routine(batch.handle, KORVI_EVAL_MULTIPLE_TIME_DOMAIN), batch.handle);
    for (uint32_t p = 0; p < 2; ++p)
        for (uint32_t e = 0; e < rows * members; ++e) {
            const svpwm_member& at = points_of[e / rows][p];
            check("multi-point branch value", KORVI_EVAL_MULTIPLE_TIME_DOMAIN, e, frame.at(KORVI_STAMP_VALUES, e, p),
                  may_overflow(at, e % rows, largest_gate));
            check("multi-point lambda derivative", KORVI_EVAL_MULTIPLE_TIME_DOMAIN, e,
                  frame.at(KORVI_STAMP_UNKNOWN_DERIVATIVES, e, p));
            for (uint32_t n = 0; n < 12; ++n)
                check("multi-point node derivative", KORVI_EVAL_MULTIPLE_TIME_DOMAIN, e,
                      frame.at(KORVI_STAMP_NODE_DERIVATIVES, 12 * e + n, p));
        }
    return 0;
}
