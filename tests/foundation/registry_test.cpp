// The model registry and the live batch set behind the exports, with test models of this suite's
// own: registration folds the name and the last factory wins, a failing factory yields no batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "boundary/model_registry.hpp"
#include "korvi/device_batch.hpp"
#include "korvi_models.h"
#include "models/svpwm/svpwm_model.hpp"

namespace korvi_test {
namespace {

// Drives the registry through the exported C functions and watches its effects from outside. The
// two counters tell which factory get_device_batch really called, and live_batch_set shows which
// batches exist at the moment. Registrations stay in place after a test ends, so the tests use
// names of their own and compare with counts taken beforehand instead of fixed totals.
int first_factory_calls = 0;
int second_factory_calls = 0;

korvi::device_batch_base* first_factory() {
    ++first_factory_calls;
    return new korvi::device_batch<korvi::svpwm>();
}
korvi::device_batch_base* second_factory() {
    ++second_factory_calls;
    return new korvi::device_batch<korvi::svpwm>();
}
// get_device_batch has to catch this exception and turn it into a null result.
korvi::device_batch_base* failing_factory() { throw std::bad_alloc(); }

TEST(Registry, FoldsTheNameAndKeepsTheLastFactory) {
    const uint32_t before = num_models_supported();
    korvi::register_model("ZZ_Probe", &first_factory);
    // Both spellings fold to zz_probe, so the second call replaces the factory under the existing
    // key and the count rises by one, not two.
    korvi::register_model("zz_PROBE", &second_factory);
    ASSERT_EQ(num_models_supported(), before + 1);
    // The old count is the index of the last entry, which holds only because zz_probe sorts behind
    // every other name registered here.
    EXPECT_STREQ(model_name(before), "zz_probe") << "sorted after svpwm";
    EXPECT_EQ(model_name(before + 1), nullptr);

    void* batch = get_device_batch("Zz_Probe");
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(first_factory_calls, 0);
    EXPECT_EQ(second_factory_calls, 1);
    destroy_device_batch(batch);
}

TEST(Registry, KeyOrderDoesNotDependOnRegistrationOrder) {
    korvi::register_model("yy_b", &first_factory);
    korvi::register_model("yy_a", &first_factory);
    // Registered last but expected directly before yy_a, so the position comes from the key and
    // not from the order of the calls.
    korvi::register_model("YY", &first_factory);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < num_models_supported(); ++i) names.emplace_back(model_name(i));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << ::testing::PrintToString(names);
    EXPECT_EQ(std::find(names.begin(), names.end(), "yy") + 1, std::find(names.begin(), names.end(), "yy_a"))
        << "a prefix sorts first";
}

TEST(Registry, FailingFactoryYieldsNoBatch) {
    korvi::register_model("zz_failing", &failing_factory);
    // Taken just before the attempt, so an entry left behind by the failed creation would show as
    // a difference.
    const size_t live = korvi::live_batch_set().size();
    EXPECT_EQ(get_device_batch("zz_failing"), nullptr);
    EXPECT_EQ(korvi::live_batch_set().size(), live);
}

TEST(Registry, LiveBatchSetFollowsCreationAndDestruction) {
    const size_t live = korvi::live_batch_set().size();
    void* first = get_device_batch("svpwm");
    void* second = get_device_batch("svpwm");
    EXPECT_EQ(korvi::live_batch_set().size(), live + 2);
    // The handle is a void pointer to the batch's base, so it must be cast back to that same base
    // type before the look-up.
    EXPECT_EQ(korvi::live_batch_set().count(static_cast<korvi::device_batch_base*>(first)), 1u);
    destroy_device_batch(first);
    EXPECT_EQ(korvi::live_batch_set().size(), live + 1);
    EXPECT_EQ(korvi::live_batch_set().count(static_cast<korvi::device_batch_base*>(second)), 1u);
    destroy_device_batch(second);
    EXPECT_EQ(korvi::live_batch_set().size(), live);

    // A batch that was never handed out is destroyed all the same (a leak check would see it).
    destroy_device_batch(static_cast<korvi::device_batch_base*>(new korvi::device_batch<korvi::svpwm>()));
    EXPECT_EQ(korvi::live_batch_set().size(), live);
}

TEST(Registry, FoldingChangesOnlyAsciiCapitals) {
    EXPECT_EQ(korvi::fold_model_name("Psk_Iq_Source"), "psk_iq_source");
    // The characters @ and [ are the direct neighbours of A and Z, which catches a range that is
    // off by one. The two bytes above ASCII must pass through unchanged. The space after them also
    // ends the hex escape, which would otherwise take in the 9.
    EXPECT_EQ(korvi::fold_model_name("AZ@[`az\xC4\xD6 9"), "az@[`az\xC4\xD6 9");
    EXPECT_EQ(korvi::fold_model_name(""), "");
}

}  // namespace
}  // namespace korvi_test
