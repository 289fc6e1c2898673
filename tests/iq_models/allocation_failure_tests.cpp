// An allocation that fails during synthesis ends as the commit's "memory allocation failed"; a commit
// holds little memory beyond the waveform it hands over.
#include "iq_models/allocation_limit.hpp"
#include "iq_models/model_harness.hpp"
#include "support/in_process_hooks.hpp"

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

// The most the commit holds at once, against the three vectors it hands over; the host plays them in
// place, so every byte counted is the library's.
template <class M>
double peak_over_handed(const settings& parameters, double stop_time) {
    model_under_test<M> model;
    model.host.copy_vectors = false;
    model.host.stop_time = stop_time;
    std::ptrdiff_t peak = 0;
    {
        const allocation_tally tally;
        EXPECT_NE(model.commit(parameters), KORVI_NONE);
        peak = tally.peak_bytes();
    }
    const double handed = 3.0 * sizeof(double) * model.source().find("I_t")->count;
    EXPECT_GT(handed, 0.0);
    return static_cast<double>(peak) / handed;
}

TEST(iq_allocation, a_commit_holds_little_beyond_the_vectors_it_hands_over) {
    // One symbol at a large upfactor (a Gaussian pulse serves any upfactor with the default 31 taps):
    // the filter's work space must not grow with the upsampling period.
    const settings one_symbol{{"seed", 1.0}, {"upfactor", 1e6}, {"filtChoice", 4.0}};
    const double one_symbol_time = 0.5 * 2.0 / 1228800.0;
    EXPECT_LT(peak_over_handed<korvi::psk_iq_source>(one_symbol, one_symbol_time), 1.03);
    EXPECT_LT(peak_over_handed<korvi::qam_iq_source>(one_symbol, one_symbol_time), 1.03);
    EXPECT_LT(peak_over_handed<korvi::cpm_iq_source>({{"seed", 1.0}, {"upfactor", 1e6}, {"filtChoice", 5.0}},
                                                     one_symbol_time),
              1.03);
    // Many symbols at the defaults: the symbols themselves are the only other sizeable memory.
    const double many_symbols_time = (1e5 - 0.5) * 2.0 / 1228800.0;
    EXPECT_LT(peak_over_handed<korvi::psk_iq_source>({{"seed", 1.0}}, many_symbols_time), 1.15);
    EXPECT_LT(peak_over_handed<korvi::qam_iq_source>({{"seed", 1.0}}, many_symbols_time), 1.15);
    EXPECT_LT(peak_over_handed<korvi::cpm_iq_source>({{"seed", 1.0}}, many_symbols_time), 1.15);
}

}  // namespace
}  // namespace korvi_test

namespace korvi_test {
namespace {

// Operations the host drives between commits refuse when memory runs out; nothing is thrown
// through their C entries (a throw there would end the host's process).
TEST(iq_allocation, operations_that_run_out_of_memory_refuse) {
    model_under_test<korvi::psk_iq_source> model;
    void* batch = static_cast<korvi::device_batch_base*>(&model.batch);
    const uint32_t card = 0;
    const hook_table& c = in_process_hooks();
    void* modifier = c.new_instance(batch, &card);
    ASSERT_NE(modifier, nullptr);
    const std::string long_text(100000, '1');
    {
        const allocation_limit limit(4096);
        EXPECT_EQ(c.resize_vector(modifier, "noisevec", 100000), -1);
        EXPECT_EQ(c.set_text(modifier, "bitlist", long_text.c_str()), -1);
        c.set_name(modifier, long_text.c_str());
    }
    // The modifier is still usable and the batch takes the instance once memory is there.
    EXPECT_EQ(c.resize_vector(modifier, "noisevec", 3), 1);
    EXPECT_EQ(c.set_real(modifier, "seed", 1.0), 1);
    EXPECT_NE(c.commit_instance(modifier), KORVI_NONE);
}

}  // namespace
}  // namespace korvi_test
