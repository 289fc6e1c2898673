// An svpwm batch end to end: its set-up binds the two sources, its instances start from the
// documented values, and its break-down reports the batch's shape.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "support/library_batch.hpp"

namespace korvi_test {
namespace {

// GoogleTest builds a new fixture object for each test, so each test starts with its own batch and
// one model entry with index 0.
class SvpwmBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // use the handle and the model without checking them again.
        ASSERT_NE(svpwm.handle, nullptr);
        model = svpwm.batch.add_model();
        ASSERT_EQ(model, 0u);
    }

    library_batch svpwm{"svpwm"};
    uint32_t model = KORVI_NONE;
};

TEST_F(SvpwmBatchTest, BreakDownReportsTheBatch) {
    EXPECT_STREQ(library_hooks().model_type_name(svpwm.handle), "svpwm");
    svpwm.batch.add_instance(model);
    svpwm.batch.add_instance(model);
    // Two instances keep the default values and share a run. This one has its own pwm_freq and
    // gets a second, which gives the 2 runs and 3 instances expected below.
    svpwm.batch.add_instance(model, {{"pwm_freq", 2000.0}});
    // The comparison below is for the exact list of messages, so anything reported while the
    // instances were added has to go first.
    svpwm.host.clear();
    svpwm.batch.break_down();
    EXPECT_EQ(svpwm.host.texts(),
              (std::vector<std::string>{"svpwm batch break down...",
                                        "number of model entries = 1, number of inst runs = 2, total inst = 3"}));
    ASSERT_EQ(svpwm.host.category_registrations.size(), 1u);
    EXPECT_EQ(svpwm.host.category_registrations[0].first, "device_batch");
    for (const auto& message : svpwm.host.messages) EXPECT_EQ(message.severity, 0u);
    EXPECT_EQ(svpwm.batch.num_instances(), 3u);
}

TEST_F(SvpwmBatchTest, NewInstancesShareTheDefaultRun) {
    const uint32_t a = svpwm.batch.add_instance(model);
    const uint32_t b = svpwm.batch.add_instance(model);
    svpwm.batch.break_down();
    // The host is not cleared in this test, so the last message is the one compared.
    EXPECT_EQ(svpwm.host.texts().back(), "number of model entries = 1, number of inst runs = 1, total inst = 2");
    for (uint32_t id : {a, b}) {
        // The tests set parameters in lower case and read them in upper case; both spellings have
        // to reach the same parameter.
        EXPECT_EQ(svpwm.batch.read(id, "VOUT_MAG"), 1.0);
        EXPECT_EQ(svpwm.batch.read(id, "PWM_FREQ"), 1000.0);
        EXPECT_EQ(svpwm.batch.read(id, "DEAD_TIME_IGBT"), 0.001);
    }
}

// Each commit, new or modifying, binds lambda then time to the host's sources.
TEST_F(SvpwmBatchTest, EveryCommitBindsBothSources) {
    const uint32_t id = svpwm.batch.add_instance(model);
    svpwm.batch.break_down();
    EXPECT_EQ(svpwm.batch.modify(id, {{"vout_mag", 5.0}}), id);
    // Two commits with two bindings each make four, counted from the creation of the batch. Even
    // positions hold the continuation source and odd ones the time source.
    ASSERT_EQ(svpwm.host.source_bindings.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const source_binding& binding = svpwm.host.source_bindings[i];
        EXPECT_EQ(binding.handle, svpwm.host.parent);
        EXPECT_EQ(binding.source_name, i % 2 == 0 ? "korvi_continuation_source" : "korvi_time_source");
        EXPECT_EQ(binding.third, nullptr);
    }
    EXPECT_EQ(svpwm.batch.read(id, "VOUT_MAG"), 5.0);
}

// A value that makes the gate law unsafe or meaningless is refused at commit with the value named;
// nothing is bound and nothing is filed. vout_mag 0 is a valid off state.
TEST_F(SvpwmBatchTest, UnsafeParametersAreRefusedAtCommit) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // A null message means that just the name at the start of the text is checked. The frequency
    // 4e-309 is positive and finite, but its period would be 2.5e308, above the largest double of
    // about 1.8e308.
    const struct {
        const char* name;
        double value;
        const char* message;
    } cases[] = {
        {"dead_time_igbt", -2e-6,
         "dead_time_igbt=-2e-06 is not valid: the dead time must be 0 or a positive finite number of seconds (a "
         "negative one turns both switches of a leg on together)"},
        {"dead_time_igbt", inf, nullptr},
        {"pwm_freq", -5000.0,
         "pwm_freq=-5000 is not valid: the PWM frequency must be a positive finite number of hertz"},
        {"pwm_freq", 0.0, nullptr},
        {"pwm_freq", -0.0, nullptr},
        {"pwm_freq", 4e-309, nullptr},  // a period of infinity
        {"pwm_freq", std::numeric_limits<double>::quiet_NaN(), nullptr},
        {"vout_mag", -inf, "vout_mag=-inf is not valid: the gate level must be a finite number of volts"},
        {"vout_mag", std::numeric_limits<double>::quiet_NaN(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " = " << c.value);
        svpwm.host.clear();
        EXPECT_EQ(svpwm.batch.add_instance(model, {{c.name, c.value}}, "XS"), KORVI_NONE);
        ASSERT_EQ(svpwm.host.texts(4).size(), 1u);
        // Searching backwards from position 0 can match at the start alone, so this is a
        // starts-with test, for example for "XS - pwm_freq=".
        EXPECT_EQ(svpwm.host.texts(4)[0].rfind(std::string("XS - ") + c.name + "=", 0), 0u) << svpwm.host.texts(4)[0];
        if (c.message != nullptr) {
            EXPECT_EQ(svpwm.host.texts(4)[0], std::string("XS - ") + c.message);
        }
        EXPECT_TRUE(svpwm.host.source_bindings.empty());
    }
    // Every refused value has its own message.
    svpwm.host.clear();
    // Three bad values in one commit must give three messages, so the check may not stop at the
    // first.
    EXPECT_EQ(svpwm.batch.add_instance(model, {{"pwm_freq", -1.0}, {"dead_time_igbt", -1.0}, {"vout_mag", inf}}),
              KORVI_NONE);
    EXPECT_EQ(svpwm.host.texts(4).size(), 3u);

    svpwm.host.clear();
    EXPECT_NE(svpwm.batch.add_instance(model, {{"vout_mag", 0.0}, {"dead_time_igbt", 0.0}, {"pwm_freq", 1e9}}),
              KORVI_NONE);
    EXPECT_TRUE(svpwm.host.texts(4).empty());
    svpwm.batch.break_down();
    // Ten refused commits, nine from the table and the combined one, must leave no instance
    // behind; the accepted one alone is counted.
    EXPECT_EQ(svpwm.batch.num_instances(), 1u);
}

}  // namespace
}  // namespace korvi_test
