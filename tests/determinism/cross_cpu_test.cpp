#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

// The probe's output line, run through the shell with the given environment assignment in front and
// the argument after it; "skipped" when the probe answers 77.
std::string probe_hash(const std::string& environment, const std::string& argument = "") {
    const std::string command = environment + " '" KORVI_DETERMINISM_PROBE "' " + argument;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "popen failed";
    std::string out;
    char buffer[128];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    const int status = pclose(pipe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return "skipped";
    return status == 0 ? out : "probe failed: " + out;
}

// glibc selects its FMA builds of sin, cos, atan, exp and log when the CPU has FMA and AVX2; the
// tunable hides both, so this child computes what a CPU without them computes.
TEST(cross_cpu, waveforms_and_svpwm_law_have_the_same_bits_without_fma) {
    const std::string native = probe_hash("env -u GLIBC_TUNABLES");
    const std::string without_fma = probe_hash("GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA");
    ASSERT_EQ(native.size(), 17u) << native;
    EXPECT_EQ(native, without_fma);
}

// The vector builds of the transcendental functions, each forced in turn: CPM's phase and svpwm's
// routines must come out the same as with the build the CPU check picks. A build the CPU cannot run
// answers 77 and is skipped.
TEST(cross_cpu, every_vector_build_gives_the_same_bits) {
    const std::string native = probe_hash("env -u GLIBC_TUNABLES");
    ASSERT_EQ(native.size(), 17u) << native;
    int compared = 0;
    for (const char* build : {"sse2", "avx", "avx512fnofma"}) {
        const std::string forced = probe_hash("env -u GLIBC_TUNABLES", build);
        if (forced == "skipped") continue;
        EXPECT_EQ(forced, native) << build;
        ++compared;
    }
    EXPECT_GE(compared, 1);
}

}  // namespace
