// Prints one hash over the bits of PSK, QAM and CPM waveforms and of svpwm law results. The
// cross-CPU test runs it with and without the glibc tunables that hide AVX2 and FMA and expects the
// same line from both.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "iq_models/model_harness.hpp"
#include "models/svpwm/control_law.hpp"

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

}  // namespace

int main() {
    bit_hash hash;
    const double seed = 7.0;
    for (const double choice : {1.0, 2.0, 3.0, 4.0}) {
        add_commit<korvi::psk_iq_source>(hash, {{"seed", seed}, {"filtChoice", choice}});
        add_commit<korvi::qam_iq_source>(hash, {{"seed", seed}, {"M", 16.0}, {"filtChoice", choice}});
    }
    for (const double choice : {1.0, 2.0, 3.0, 4.0, 5.0})
        add_commit<korvi::cpm_iq_source>(hash, {{"seed", seed}, {"filtChoice", choice}, {"nTaps", 41.0}});
    add_svpwm(hash);
    std::printf("%016llx\n", static_cast<unsigned long long>(hash.state));
    return 0;
}
