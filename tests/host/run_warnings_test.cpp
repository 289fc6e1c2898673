// korvi-host warns about netlists that run but would not show what was meant, and finds a bit
// file next to its netlist.
#include <gtest/gtest.h>

#include <fstream>

#include "host_run.hpp"

namespace korvi_host_test {
namespace {

const char* const pwm_with_default_dead_time =
    "Va a 0 dc 0.5\nVdc bus 0 dc 1\nVc car 0 saw(0 1 1k)\n"
    "Xsv a 0 a 0 a 0 bus 0 g1 0 g2 0 g3 0 g4 0 g5 0 g6 0 car 0 svpwm\n"
    "R1 g1 0 1k\nR2 g2 0 1k\nR3 g3 0 1k\nR4 g4 0 1k\nR5 g5 0 1k\nR6 g6 0 1k\n.tran 10u 100u\n";

TEST(RunWarnings, NameTheLineAndTheValueThatMendsIt) {
    struct warned {
        const char* name;
        const char* body;  // follows the title, so its first line is line 2
        const char* says;  // empty: no warning at all
    };
    // The suggested values follow from the netlists. A 1e9 Hz carrier needs tstep of at most 1/(2
    // * 1e9) = 5e-10 s. Two bits a symbol at 1 Mbit/s and 10 samples a symbol give a sample every
    // 2e-07 s. At 20 kbit/s a symbol lasts 1e-4 s, so 8 samples are 1.25e-05 s apart and 100
    // symbols take 0.01 s. The last case puts fc at exactly half of 1 MHz, which must not warn.
    const warned cases[] = {
        {"aliased_carrier", "X1 a 0 psk_iq_source Fb=20k upfactor=8\nR1 a 0 1k\n.tran 1u 100u\n",
         "aliased_carrier.cir:2: warning: X1: the carrier fc = 1e+09 Hz is above half the transient's sample rate "
         "1/tstep = 1e+06 Hz and aliases; make tstep at most 5e-10 s, or set fc=0 to play the baseband"},
        {"stepped_over", "R1 a 0 1k\nX1 a 0 qam_iq_source Fb=1meg upfactor=10 fc=0\n.tran 1u 10u\n",
         "stepped_over.cir:3: warning: X1: the waveform's sample period 2e-07 s is shorter than tstep = 1e-06 s, so "
         "the transient steps over samples; make tstep at most 2e-07 s"},
        {"dead_time", pwm_with_default_dead_time,
         "dead_time.cir:5: warning: Xsv: dead_time_igbt = 0.001 s is not below the PWM period 1/pwm_freq = 0.001 s, "
         "so the lower switches are never on; make dead_time_igbt less than 0.001 s"},
        {"no_tran", "X1 a 0 psk_iq_source Fb=20k upfactor=8 fc=0\nR1 a 0 1k\n.op\n",
         "no_tran.cir:2: warning: X1: without .tran the I/Q source synthesises one symbol of 0.0001 s; add for "
         "instance .tran 1.25e-05 0.01 for 100 symbols"},
        {"reversed_bus",
         "Va a 0 dc 0.5\nVdc 0 bus dc 1\nVc car 0 saw(0 1 1k)\n"
         "Xsv a 0 a 0 a 0 bus 0 g1 0 g2 0 g3 0 g4 0 g5 0 g6 0 car 0 svpwm pwm_freq=1k dead_time_igbt=1u\n"
         ".tran 10u 5m\n",
         "reversed_bus.cir:5: warning: Xsv: the bus sense (vdcp - vdcm) is negative (-1 to -1 V over the first 3 "
         "PWM periods): the connection is reversed and every duty d becomes 1 - d; swap the two nodes of the "
         "bus-sense port"},
        {"carrier_range",
         "Va a 0 dc 0.5\nVdc bus 0 dc 1\nVc car 0 saw(0 10 1k)\n"
         "Xsv a 0 a 0 a 0 bus 0 g1 0 g2 0 g3 0 g4 0 g5 0 g6 0 car 0 svpwm pwm_freq=1k dead_time_igbt=1u\n"
         ".tran 10u 5m\n",
         "carrier_range.cir:5: warning: Xsv: the carrier (vtrp - vtrm) spans 0 to 10 V over the first 3 PWM periods"},
        {"carrier_at_half_rate", "X1 a 0 psk_iq_source Fb=20k upfactor=8 fc=500k\nR1 a 0 1k\n.tran 1u 100u\n", ""},
    };
    for (const warned& c : cases) {
        // The case name also names the netlist file, so it has to match the file name that opens
        // the expected warning.
        host_run run = run_korvi_host(c.name, std::string("title\n") + c.body);
        EXPECT_EQ(run.status, 0) << c.name << ":\n" << run.output;
        // An empty string is found in any output, so the case without a warning needs the opposite
        // check.
        if (*c.says)
            EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << ":\n" << run.output;
        else
            EXPECT_EQ(run.output.find("warning"), std::string::npos) << c.name << ":\n" << run.output;
    }
}

TEST(RunWarnings, QuietKeepsThemBack) {
    // Without fc this source gets the 1e+09 Hz carrier of the aliased_carrier case, so there is a
    // warning to hold back.
    host_run run =
        run_korvi_host("quiet_warning", "title\nX1 a 0 psk_iq_source Fb=20k\nR1 a 0 1k\n.tran 1u 100u\n", {"--quiet"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
}

TEST(BitFile, IsFoundNextToItsNetlistFromAnyFolder) {
    std::filesystem::path folder = test_folder("relative_bit_file");
    std::filesystem::create_directories(folder / "nets");
    std::ofstream(folder / "nets" / "bits.txt") << "#0001\n1011\n";
    // The run starts in the parent folder, where there is no bits.txt, so the relative name
    // resolves only if it is taken from the netlist's folder.
    std::ofstream(folder / "nets" / "bits.cir")
        << "bits\nXq q 0 psk_iq_source M=4 Fb=20k upChoice=0 upfactor=4 nTaps=1 bitfile=\"bits.txt\" fc=0\n"
           "Rq q 0 50\n.tran 10u 300u\n";
    host_run run = run_korvi_host_from(folder, "nets/bits.cir");
    ASSERT_EQ(run.status, 0) << run.output;
    // Eight bits at two a symbol make four symbols of four samples. The 300 us transient spans
    // only three symbols at 10000 a second, so the length comes from the file.
    EXPECT_EQ(run.csv("Xq_iq.csv")["I"].size(), 4u * 4u);  // the file's four symbols
}

}  // namespace
}  // namespace korvi_host_test
