// Prints one hash over the bits of PSK, QAM and CPM waveforms, of svpwm law results and of svpwm's
// evaluation routines on a batch. The cross-CPU test runs it with and without the glibc tunables that
// hide AVX2 and FMA, and with each vector build forced ("sse2", "avx" or "avx512fnofma" as the
// argument; exit status 77 where the CPU cannot run it), and expects the same line from all.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "iq_models/model_harness.hpp"
#include "korvi/device_batch.hpp"
#include "models/svpwm/control_law.hpp"
#include "models/svpwm/svpwm_model.hpp"
#include "portable_math/vector_math.hpp"
#include "support/fake_host.hpp"
#include "support/in_process_hooks.hpp"
#include "support/svpwm_frames.hpp"

namespace {

using namespace korvi_test;

struct bit_hash {
    std::uint64_t state = 1469598103934665603ull;  // FNV-1a
    void add(double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int b = 0; b < 8; ++b) {
            state ^= (bits >> (8 * b)) & 0xffu;
            state *= 1099511628211ull;
        }
    }
};

template <class M>
void add_commit(bit_hash& hash, const settings& parameters) {
    model_under_test<M> model;
    model.host.stop_time = 2e-4;
    if (model.commit(parameters) == KORVI_NONE) throw std::runtime_error("a probe commit was rejected");
    for (const char* table : {"I_t", "Q_t", "times"})
        for (const double sample : model.table(table)) hash.add(sample);
}

void add_svpwm(bit_hash& hash) {
    for (int step = 0; step < 3600; ++step) {
        // The inputs come through the portable functions too, so only the library can differ.
        const double angle = step * 0.00174533 + 0.0003;
        korvi::svpwm_law_inputs in{0.8 * korvi::portable_cos(angle),
                                   0.8 * korvi::portable_cos(angle - 2.0943951),
                                   0.8 * korvi::portable_cos(angle + 2.0943951),
                                   2.0,
                                   (step % 100) / 100.0,
                                   15.0,
                                   1000.0,
                                   1e-6};
        const korvi::svpwm_law_results r = korvi::evaluate_svpwm_law(in);
        for (const double value : {r.theta, r.angle_degrees, r.ta, r.tb, r.t0}) hash.add(value);
        for (const double value : r.threshold) hash.add(value);
        for (const double value : r.gate) hash.add(value);
    }
}

// Kinds 0, 1 and 6 of a batch of two runs, 7 and 6 members, so that blocks of members cross runs
// and end padded; the multi-point frame has 5 points.
void add_svpwm_routines(bit_hash& hash) {
    korvi::device_batch<korvi::svpwm> batch;
    void* handle = static_cast<korvi::device_batch_base*>(&batch);
    const korvi_test::hook_table& hooks = korvi_test::in_process_hooks();
    korvi_test::fake_host host;
    host.install(handle, hooks.set_host_callback);
    uint32_t model = hooks.commit_model(hooks.new_model(handle));
    for (int member = 0; member < 13; ++member) {
        void* modifier = hooks.new_instance(handle, &model);
        hooks.set_real(modifier, "pwm_freq", member < 7 ? 1000.0 : 2500.0);
        hooks.commit_instance(modifier);
    }
    hooks.notify(handle, KORVI_EVENT_BREAK_DOWN, "");
    const auto members = korvi_test::svpwm_varied_members(13);
    for (const uint32_t kind : {KORVI_EVAL_OP_NO_DIFF_T, KORVI_EVAL_NO_DIFF_T_RHS}) {
        korvi_test::svpwm_single_point frame(members);
        frame.evaluate(hooks.evaluation_routine(handle, kind), handle);
        for (const auto& stamp : frame.stamps)
            for (const double value : stamp) hash.add(value);
    }
    std::vector<std::vector<korvi_test::svpwm_member>> points_of;
    for (uint32_t m = 0; m < 13; ++m) points_of.push_back(korvi_test::svpwm_varied_members(5, 0.3 * m));
    korvi_test::svpwm_multi_point frame(points_of, 5);
    frame.evaluate(hooks.evaluation_routine(handle, KORVI_EVAL_MULTIPLE_TIME_DOMAIN), handle);
    for (const auto& stamp : frame.values)
        for (const double value : stamp) hash.add(value);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        const std::string wanted = argv[1];
        bool forced = false;
        for (const auto build : {korvi::vector_build::sse2, korvi::vector_build::avx, korvi::vector_build::avx512})
            if (wanted == korvi::vector_build_name(build)) forced = korvi::force_vector_build(build);
        if (!forced) return 77;
    }
    bit_hash hash;
    const double seed = 7.0;
    for (const double choice : {1.0, 2.0, 3.0, 4.0}) {
        add_commit<korvi::psk_iq_source>(hash, {{"seed", seed}, {"filtChoice", choice}});
        add_commit<korvi::qam_iq_source>(hash, {{"seed", seed}, {"M", 16.0}, {"filtChoice", choice}});
    }
    for (const double choice : {1.0, 2.0, 3.0, 4.0, 5.0})
        add_commit<korvi::cpm_iq_source>(hash, {{"seed", seed}, {"filtChoice", choice}, {"nTaps", 41.0}});
    add_svpwm(hash);
    add_svpwm_routines(hash);
    std::printf("%016llx\n", static_cast<unsigned long long>(hash.state));
    return 0;
}
