// An allocation that fails during synthesis ends as the commit's "memory allocation failed".
#include "iq_models/allocation_limit.hpp"
#include "iq_models/model_harness.hpp"

namespace korvi_test {
namespace {

TEST(iq_allocation, a_failed_synthesis_allocation_rejects_the_instance) {
    model_under_test<korvi::psk_iq_source> model;
    model.host.stop_time = 999.5 * 2.0 / 1228800.0;  // 1000 symbols, 10000 samples of 8 bytes
    {
        const allocation_limit limit(40000);
        EXPECT_EQ(model.commit({{"seed", 1.0}}, "src1"), KORVI_NONE);
    }
    EXPECT_EQ(model.host.texts(4), std::vector<std::string>{"src1 - memory allocation failed"});
    EXPECT_EQ(model.host.messages.size(), 1u);
    EXPECT_TRUE(model.host.source_calls.empty());

    // The batch is left as it was: the same commit goes through once memory is there.
    EXPECT_NE(model.commit({{"seed", 1.0}}), KORVI_NONE);
    EXPECT_EQ(model.table("I_t").size(), 10000u);
}

}  // namespace
}  // namespace korvi_test
