// Suggestions for misspelt names: the nearest known names, and none when nothing is near.
#include "nearest_names.hpp"

#include <gtest/gtest.h>

namespace korvi_host {
namespace {

TEST(NearestNames, SuggestTheClosestOnly) {
    const std::vector<std::string> parameters = {"M",       "Fb", "upChoice", "upfactor", "nTaps",
                                                 "rollOff", "fc", "V0",       "V"};
    const std::vector<std::string> models = {"cpm_iq_source", "psk_iq_source", "qam_iq_source", "svpwm"};
    const std::vector<std::string> svpwm = {"vout_mag", "pwm_freq", "dead_time_igbt"};
    struct suggestion {
        const char* name;
        const std::vector<std::string>* among;
        std::vector<std::string> expected;
    };
    const suggestion cases[] = {
        {"upfactr", &parameters, {"upfactor"}},  // a letter dropped
        {"nTpas", &parameters, {"nTaps"}},       // two letters swapped
        {"ROLLOF", &parameters, {"rollOff"}},    // letter case ignored
        {"Mbits", &parameters, {}},              // too far from everything
        {"V1", &parameters, {"V0", "V"}},        // ties are all given
        {"qam_iq_sorce", &models, {"qam_iq_source"}},
        {"fsk_iq_source", &models, {"psk_iq_source"}},
        {"dead_time", &svpwm, {"dead_time_igbt"}},  // shortened, beyond three edits
        {"deadtime", &svpwm, {"dead_time_igbt"}},
        {"DeadTime", &svpwm, {"dead_time_igbt"}},
        {"deadtime_igbt", &svpwm, {"dead_time_igbt"}},
        {"dead", &svpwm, {"dead_time_igbt"}},
        {"pwm", &svpwm, {}},  // too short to stand for pwm_freq
    };
    for (const suggestion& c : cases) EXPECT_EQ(nearest_names(c.name, *c.among), c.expected) << c.name;
    EXPECT_EQ(did_you_mean("V1", parameters), " (did you mean V0 or V?)");
    EXPECT_EQ(did_you_mean("Mbits", parameters), "");
}

}  // namespace
}  // namespace korvi_host
