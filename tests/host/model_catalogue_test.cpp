// korvi-host --models and --params read the library's models and parameters through the ABI.
#include <gtest/gtest.h>

#include "host_run.hpp"

namespace korvi_host_test {
namespace {

TEST(ModelCatalogue, ListsEveryModelWithItsMeaning) {
    host_run run = run_korvi_host_without_netlist("models", {"--models"});
    ASSERT_EQ(run.status, 0) << run.output;
    // The newline put before the output lets a model on its very first line match too. With the
    // newline and the space around it, the name must be a whole word at the start of a line.
    for (const char* model : {"cpm_iq_source", "psk_iq_source", "qam_iq_source", "svpwm"})
        EXPECT_NE(("\n" + run.output).find(std::string("\n") + model + " "), std::string::npos) << model << ":\n"
                                                                                                << run.output;
    EXPECT_EQ(run.output.find("no description"), std::string::npos) << run.output;
}

TEST(ModelCatalogue, ListsKindsDefaultsAndMeaningsOfEveryParameter) {
    struct row {
        const char* model;
        const char* line;  // the start of the parameter's row
    };
    // A leading newline ties a row to the start of a line, so the row of d cannot be found inside
    // another one. The runs of spaces fix the column widths: 17 characters for the name, 7 for the
    // kind, 12 for the default. A trailing newline checks that nothing follows the valid range.
    // PSK_IQ_SOURCE checks that model names match in either letter case.
    const row rows[] = {
        {"psk_iq_source", "\nM                real   4           alphabet size"},
        {"psk_iq_source", "\nseed             real   not given   "},
        {"psk_iq_source", "\nbitlist          text   \"\"          "},
        {"psk_iq_source", "\nsymFrac          real   0           "},
        {"psk_iq_source", "\nnoisevec         vector []          "},
        {"PSK_IQ_SOURCE", "\nfc               real   1e+09       carrier frequency"},
        {"qam_iq_source", "\nd                real   2           "},
        {"cpm_iq_source", "\nfreq_deviation   real   307200      "},
        {"cpm_iq_source", "\nfiltChoice       real   1           frequency pulse"},
        {"svpwm", "terminals (22): vap vam vbp vbm vcp vcm vdcp vdcm t1 t1n"},
        {"svpwm", "\ndead_time_igbt   real   0.001       "},
        {"qam_iq_source", "levels on each axis (levels -3 -1 1 3 for M=16, d=2) [V]; valid: above 0\n"},
        {"cpm_iq_source", "\nupfactor         real   10          samples per symbol; valid: an integer, at least 1\n"},
    };
    for (const row& r : rows) {
        // All cases share the folder params, emptied each time; a run's output is already in
        // memory by then.
        host_run run = run_korvi_host_without_netlist("params", {"--params", r.model});
        ASSERT_EQ(run.status, 0) << r.model << ":\n" << run.output;
        EXPECT_NE(run.output.find(r.line), std::string::npos) << r.line << "\n" << run.output;
        EXPECT_EQ(run.output.find("no description"), std::string::npos) << run.output;
    }
}

// svpw is one letter short of svpwm: near enough for a suggestion, yet the run must still fail.
TEST(ModelCatalogue, AnUnknownModelSuggestsTheNearest) {
    host_run run = run_korvi_host_without_netlist("params_unknown", {"--params", "svpw"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("the library has no model svpw (did you mean svpwm?)"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace korvi_host_test
