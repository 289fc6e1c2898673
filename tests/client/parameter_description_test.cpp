// The parameter description: its ranges as the set-ups accept values, and its coverage of every
// parameter the library lists.
#include "korvi_client/parameter_description.hpp"

#include <gtest/gtest.h>

namespace {

using namespace korvi::client;

TEST(ParameterDescription, RangesAcceptWhatTheSetUpsAccept) {
    struct {
        const char* model;
        const char* parameter;
        std::vector<double> accepted, refused;
        const char* text;
    } cases[] = {
        {"psk_iq_source",
         "M",
         {2, 4, 8, 1073741824},
         {0, 1, 3, 6, 4.5, 2147483648.0},
         "an integer power of 2, from 2 to 1073741824"},
        {"qam_iq_source", "m", {4, 16, 64}, {2, 8, 32}, "an even power of 2, from 4 to 1073741824"},
        {"cpm_iq_source", "Fb", {1e-3, 1e9}, {0, -1}, "above 0"},
        {"psk_iq_source", "upChoice", {0, 1}, {0.5, 2, -1}, "0 or 1"},
        {"qam_iq_source", "upfactor", {1, 4096}, {0, 2.5}, "an integer, at least 1"},
        {"psk_iq_source", "symFrac", {0, 0.5, 1}, {-0.1, 1.1}, "from 0 to 1"},
        {"psk_iq_source", "filtChoice", {1, 4}, {0, 5, 1.5}, "an integer, from 1 to 4"},
        {"cpm_iq_source", "filtChoice", {5}, {6}, "an integer, from 1 to 5"},
        {"cpm_iq_source", "freq_deviation", {0, 1e6}, {-1}, "at least 0"},
        {"qam_iq_source", "BT", {0.3}, {0}, "above 0"},
        {"svpwm", "pwm_freq", {0, -1, 1e3}, {}, ""},
    };
    for (const auto& c : cases) {
        const parameter_description* d = describe_parameter(c.model, c.parameter);
        ASSERT_NE(d, nullptr) << c.model << " " << c.parameter;
        for (double v : c.accepted) EXPECT_TRUE(d->range.contains(v)) << c.parameter << " = " << v;
        for (double v : c.refused) EXPECT_FALSE(d->range.contains(v)) << c.parameter << " = " << v;
        EXPECT_EQ(d->range.text(), c.text) << c.parameter;
    }
    EXPECT_FALSE(describe_parameter("svpwm", "pwm_freq")->range.contains(std::numeric_limits<double>::quiet_NaN()));
}

TEST(ParameterDescription, ModelSpecificRowsComeFirst) {
    EXPECT_EQ(describe_parameter("psk_iq_source", "freq_deviation"), nullptr);
    EXPECT_EQ(describe_parameter("qam_iq_source", "d")->unit, "V");
    EXPECT_EQ(describe_parameter("cpm_iq_source", "offset_phase"), nullptr);
    EXPECT_FALSE(describe_parameter("psk_iq_source", "noisevec")->offered_in_ngspice);
    EXPECT_EQ(describe_model("svpwm").substr(0, 11), "three-phase");
    EXPECT_TRUE(describe_model("vsiq_source").empty());
}

}  // namespace
