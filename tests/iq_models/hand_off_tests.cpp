// What each source hands the host: one "vsiq_source" instance, its three tables, the pass-through
// parameters in their order and unchanged, the two terminals and the commit; and with a null handle
// from the host, the messages sent straight to the host instead.
#include <map>

#include "iq_models/model_harness.hpp"

namespace korvi_test {
namespace {

template <class M>
class iq_hand_off : public testing::Test {
protected:
    model_under_test<M> model;
};

using iq_models = testing::Types<korvi::psk_iq_source, korvi::qam_iq_source, korvi::cpm_iq_source>;
TYPED_TEST_SUITE(iq_hand_off, iq_models);

const std::vector<std::string> full_hand_off{
    "create",        "vector I_t", "vector Q_t", "vector times", "real fc",        "real td",
    "real V0",       "real V",     "real ALPHA", "real THETA",   "real noisefile", "vector noisevec",
    "text fundname", "real tone",  "bind 0",     "bind 1",       "commit"};

TYPED_TEST(iq_hand_off, passes_tables_and_parameters_in_order_and_unchanged) {
    auto& harness = this->model;
    harness.host.stop_time = 20e-6;
    const settings given{{"seed", 3.0},
                         {"fc", 2.4e9},
                         {"td", 1e-9},
                         {"V0", 0.5},
                         {"V", 1.5},
                         {"VA", 9.0},
                         {"ALPHA", 0.25},
                         {"THETA", -0.75},
                         {"noisefile", 4.0},
                         {"noisevec", std::vector<double>{1, 2, 3}},
                         {"fundname", std::string("lo1")},
                         {"tone", 7.0}};
    ASSERT_NE(harness.commit(given, "src1"), KORVI_NONE);

    EXPECT_EQ(harness.host.source_calls, full_hand_off);  // "VA" never reaches the host
    const host_instance& source = harness.source();
    EXPECT_EQ(source.instance_name, "iq_signaling");
    EXPECT_EQ(source.model_name, "vsiq_source");
    EXPECT_EQ(source.parent, harness.host.parent);
    EXPECT_EQ(harness.host.wrong_contexts, 0);
    EXPECT_EQ(source.terminals, (std::vector<uint32_t>{0, 1}));
    EXPECT_TRUE(source.committed);

    const std::map<std::string, double> reals{{"fc", 2.4e9},   {"td", 1e-9},     {"V0", 0.5},        {"V", 1.5},
                                              {"ALPHA", 0.25}, {"THETA", -0.75}, {"noisefile", 4.0}, {"tone", 7.0}};
    for (const auto& [name, value] : reals) EXPECT_EQ(source.find(name)->real, value) << name;
    EXPECT_EQ(source.find("fundname")->text, "lo1");
    EXPECT_EQ(harness.table("noisevec"), (std::vector<double>{1, 2, 3}));

    const std::vector<double>& times = harness.table("times");
    ASSERT_GT(times.size(), 1u);
    EXPECT_EQ(harness.table("I_t").size(), times.size());
    EXPECT_EQ(harness.table("Q_t").size(), times.size());
    const double period = times[1];
    for (size_t n = 0; n < times.size(); ++n) ASSERT_EQ(times[n], static_cast<double>(n) * period) << n;
}

// The defaults: the not-given marker passes as it is, an empty noise table is not sent.
TYPED_TEST(iq_hand_off, defaults_pass_the_not_given_marker_and_skip_an_empty_noise_table) {
    auto& harness = this->model;
    ASSERT_NE(harness.commit({}), KORVI_NONE);
    std::vector<std::string> expected = full_hand_off;
    std::erase(expected, "vector noisevec");
    EXPECT_EQ(harness.host.source_calls, expected);
    const host_instance& source = harness.source();
    for (const char* name : {"V", "noisefile", "tone"}) EXPECT_EQ(source.find(name)->real, not_given) << name;
    EXPECT_EQ(source.find("fc")->real, 1e9);
    EXPECT_EQ(source.find("fundname")->text, "");
}

// Nothing is called on a null handle. The setters and the commit report at severity 4 under
// "models", straight to the host: no filter, no instance prefix, the text as its own key.
TYPED_TEST(iq_hand_off, a_null_handle_gets_no_calls_and_the_host_gets_ten_messages) {
    auto& harness = this->model;
    harness.host.null_handles = true;
    harness.host.filter = [](uint32_t, uint32_t) { return false; };
    ASSERT_NE(harness.commit({{"noisevec", std::vector<double>{1}}}, "src1"), KORVI_NONE);
    EXPECT_EQ(harness.host.source_calls, std::vector<std::string>{"create"});
    EXPECT_EQ(harness.host.calls_without_instance, 0);
    EXPECT_EQ(harness.host.commits_without_instance, 0);

    std::map<uint32_t, std::string> category_names;
    for (size_t n = 0; n < harness.host.category_registrations.size(); ++n)
        category_names[harness.host.next_category - harness.host.category_registrations.size() + n] =
            harness.host.category_registrations[n].first;
    std::vector<std::string> expected(9, "Trying to set parameter on non-existing instance");
    expected.push_back("Trying to commit modifications on non-existing instance");
    EXPECT_EQ(harness.host.texts(), expected);
    for (const recorded_message& m : harness.host.messages) {
        EXPECT_EQ(m.severity, 4u);
        EXPECT_EQ(category_names[m.category], "models");
        EXPECT_EQ(m.key_text, m.text);
    }
}

}  // namespace
}  // namespace korvi_test
