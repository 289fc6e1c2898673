// korvi-host refuses bad netlists with the line at fault and a non-zero exit, without crashing.
#include <gtest/gtest.h>

#include "host_run.hpp"

namespace korvi_host_test {
namespace {

// One netlist that has to fail, together with the text its failure must show.
struct bad_netlist {
    // Also the stem of the netlist's file name, so it has to match the "name.cir" that the message
    // quotes.
    const char* name;
    const char* body;  // follows the title, so its first line is line 2
    const char* says;  // part of the message, with the netlist line where there is one
};

// A modulator whose carrier input is its own gate 2: gate 2 turns on when the carrier is below
// its threshold and drives the carrier above it, so no point can satisfy the circuit.
const char* const feedback =
    "Va va 0 dc 0.5\nVdc bus 0 dc 1\n"
    "Xsv va 0 va 0 va 0 bus 0 g1 0 g2 0 g3 0 g4 0 g5 0 g6 0 g2 0 svpwm pwm_freq=5k dead_time_igbt=2u\n"
    "R1 g1 0 1k\nR2 g2 0 1k\nR3 g3 0 1k\nR4 g4 0 1k\nR5 g5 0 1k\nR6 g6 0 1k\n.tran 1u 10u\n";

const bad_netlist cases[] = {
    {"unknown_model", "R1 a 0 1k\nX1 a 0 fsk_iq_source M=2\n.op\n",
     "unknown_model.cir:3: error: X1: unknown model fsk_iq_source"},
    {"unknown_parameter", "X1 a 0 psk_iq_source M=4 Mbits=2\nR1 a 0 1k\n.op\n",
     "unknown_parameter.cir:2: error: X1: model psk_iq_source has no parameter Mbits\n"},
    {"misspelt_parameter", "X1 a 0 psk_iq_source upfactr=8\nR1 a 0 1k\n.op\n",
     "misspelt_parameter.cir:2: error: X1: model psk_iq_source has no parameter upfactr (did you mean upfactor?)"},
    {"misspelt_model", "X1 a 0 qam_iq_sorce M=4\nR1 a 0 1k\n.op\n",
     "misspelt_model.cir:2: error: X1: unknown model qam_iq_sorce (did you mean qam_iq_source?); korvi-host --models "
     "lists the models"},
    {"missing_equals", "X2 a 0 psk_iq_source M 4\nR1 a 0 1k\n.op\n",
     "missing_equals.cir:2: error: X2: 'M 4' after the model psk_iq_source lacks '=': write M=4"},
    {"missing_equals_odd", "X2 a 0 psk_iq_source M 4 Fb\nR1 a 0 1k\n.op\n",
     "error: X2: 'M 4 Fb' after the model psk_iq_source lacks '=': write each parameter as name=value"},
    {"refused_value", "X1 a 0 psk_iq_source Fb=-20k fc=0\nR1 a 0 1k\n.tran 1u 10u\n",
     "refused_value.cir:2: error: the library refused instance X1: Bitrate,Fb, is either negative or 0  (Fb = -20000; "
     "valid: above 0)"},
    {"refused_values", "X1 a 0 qam_iq_source M=6 d=0 fc=0\nR1 a 0 1k\n.tran 1u 10u\n",
     "M is not an integer power of 2 (M = 6; valid: an even power of 2, from 4 to 1073741824); Choice of d is invalid "
     "(d = 0; valid: above 0)"},
    {"misspelt_output",
     "Xsv a 0 a 0 a 0 a 0 b 0 b 0 b 0 b 0 b 0 b 0 a 0 svpwm\nR1 a 0 1k\nR2 b 0 1k\n.op\n.print Xsv:sector_ot\n",
     "has no output sector_ot (did you mean sector_out?)"},
    {"text_for_real", "R1 a 0 1k\n\nX1 a 0 qam_iq_source d=\"two\"\n.op\n",
     "text_for_real.cir:4: error: X1: parameter d of qam_iq_source takes a number"},
    {"missing_node", "X1 a psk_iq_source\nR1 a 0 1k\n.op\n",
     "missing_node.cir:2: error: X1: model psk_iq_source has 2 terminals (n1 n2), 1 nodes given"},
    {"missing_bit_file", "R1 a 0 1k\nX1 a 0 psk_iq_source bitfile=\"no_such_bits.txt\" fc=0\n.tran 1u 10u\n",
     "missing_bit_file.cir:3: error: X1: Bitfile(no_such_bits.txt) not found."},
    {"invalid_value", "X1 a 0 psk_iq_source M=6 fc=0\nR1 a 0 1k\n.tran 1u 10u\n", "invalid_value.cir:2: error:"},
    {"unknown_output",
     "Xsv a 0 a 0 a 0 a 0 b 0 b 0 b 0 b 0 b 0 b 0 a 0 svpwm\nR1 a 0 1k\nR2 b 0 1k\n.op\n.print Xsv:nothing\n",
     "unknown_output.cir:6: error: Xsv (svpwm) has no output nothing"},
    {"parse_error", "R1 a 0 1k\nV1 a 0 sin(0 1)\n", "parse_error.cir:3: error: V1: sin takes"},
    {"too_many_steps", "R1 a 0 1k\n.tran 1e-300 1\n", "too_many_steps.cir:3: error: .tran needs 1e+300 steps"},
    {"beyond_double", "R1 a 0 1e308k\n.op\n",
     "beyond_double.cir:2: error: expected a number for the resistance, found '1e308k'"},
    {"no_convergence", feedback, "error: Newton iterations did not converge at t = 0 s"},
};

// Runs each case through the real program. The checks are EXPECTs labelled with the case name, so
// one failing case does not hide the others.
TEST(BadInput, FailsWithTheLineAtFault) {
    for (const bad_netlist& c : cases) {
        host_run run = run_korvi_host(c.name, std::string("title\n") + c.body);
        // Status 1 stands for a netlist that fails; wrong options end with 2, as the option test
        // below expects.
        EXPECT_EQ(run.status, 1) << c.name << ":\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << ":\n" << run.output;
        // A failed transient run must not leave a result file that could be taken for a finished
        // one.
        EXPECT_FALSE(std::filesystem::exists(run.out_dir / "tran.csv")) << c.name;
    }
}

// The option may silence warnings, but the error with its file and line must still come through.
TEST(BadInput, QuietStillNamesTheError) {
    host_run run = run_korvi_host(
        "quiet", "title\nX1 a 0 psk_iq_source bitfile=\"gone.txt\"\nR1 a 0 1k\n.tran 1u 10u\n", {"--quiet"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("quiet.cir:2: error: X1: Bitfile(gone.txt) not found."), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;
}

TEST(BadInput, SigmfOptionsNameTheirValues) {
    // The first two cases pass --sigmf, so only the value after the second option can be refused.
    // The third has a valid datatype but lacks --sigmf, which shows that the shaping options are
    // not accepted alone.
    const std::pair<std::vector<std::string>, const char*> option_cases[] = {
        {{"--sigmf", "--sigmf-datatype", "ci16_le"}, "--sigmf-datatype takes cf32_le or cf64_le, not ci16_le"},
        {{"--sigmf", "--sigmf-scale", "rms"}, "--sigmf-scale takes peak, not rms"},
        {{"--sigmf-datatype", "cf32_le"}, "--sigmf-datatype and --sigmf-scale shape the SigMF recording: add --sigmf"},
    };
    for (const auto& [args, says] : option_cases) {
        // The netlist itself is sound, so a failure can come only from the options.
        host_run run = run_korvi_host("sigmf_options", "title\nR1 a 0 1k\n.op\n", args);
        // A status other than 1 lets a calling script tell a wrong command line from a bad
        // netlist.
        EXPECT_EQ(run.status, 2) << says << ":\n" << run.output;
        EXPECT_NE(run.output.find(says), std::string::npos) << run.output;
    }
}

}  // namespace
}  // namespace korvi_host_test
