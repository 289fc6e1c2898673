// An svpwm batch end to end: its set-up binds the two sources, its instances start from the
// documented values, and its break-down reports the batch's shape.
#include <gtest/gtest.h>

#include "support/library_batch.hpp"

namespace korvi_test {
namespace {

class SvpwmBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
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
    svpwm.batch.add_instance(model, {{"pwm_freq", 2000.0}});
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
    EXPECT_EQ(svpwm.host.texts().back(), "number of model entries = 1, number of inst runs = 1, total inst = 2");
    for (uint32_t id : {a, b}) {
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
    ASSERT_EQ(svpwm.host.source_bindings.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const source_binding& binding = svpwm.host.source_bindings[i];
        EXPECT_EQ(binding.handle, svpwm.host.parent);
        EXPECT_EQ(binding.source_name, i % 2 == 0 ? "korvi_continuation_source" : "korvi_time_source");
        EXPECT_EQ(binding.third, nullptr);
    }
    EXPECT_EQ(svpwm.batch.read(id, "VOUT_MAG"), 5.0);
}

}  // namespace
}  // namespace korvi_test
