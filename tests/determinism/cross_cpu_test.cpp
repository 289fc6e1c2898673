#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The probe's output line, run through the shell with the given environment assignment in front.
std::string probe_hash(const std::string& environment) {
    const std::string command = environment + " '" KORVI_DETERMINISM_PROBE "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "popen failed";
    std::string out;
    char buffer[128];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    return pclose(pipe) == 0 ? out : "probe failed: " + out;
}

// glibc selects its FMA builds of sin, cos, atan, exp and log when the CPU has FMA and AVX2; the
// tunable hides both, so this child computes what a CPU without them computes.
TEST(cross_cpu, waveforms_and_svpwm_law_have_the_same_bits_without_fma) {
    const std::string native = probe_hash("env -u GLIBC_TUNABLES");
    const std::string without_fma = probe_hash("GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA");
    ASSERT_EQ(native.size(), 17u) << native;
    EXPECT_EQ(native, without_fma);
}

}  // namespace
